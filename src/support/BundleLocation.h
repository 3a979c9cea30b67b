#pragma once

#include <QString>

// The application bundle is laid out as <root>/Contents/{MacOS,Resources,Info.plist} on every platform.
namespace BundleLocation {

// The directory that holds "Contents", for an executable at <root>/Contents/MacOS/<name>.
QString rootForExecutable(const QString &executablePath);

// Records the running executable's path as main received it (argv[0]), so that the bundle is found even
// before the application object exists. Call it first thing in main, before any other thread starts.
void recordExecutablePath(const QString &path);

// The running application's bundle root: from the application object when there is one, else from the
// recorded executable path; empty when neither is known yet.
QString applicationRoot();

QString resourcesDirectory(const QString &root);
QString infoPlistPath(const QString &root);
// Contents/Frameworks: on macOS the libraries the bundle carries (Qt's, libcurl, OpenSSL).
QString frameworksDirectory(const QString &root);

} // namespace BundleLocation
