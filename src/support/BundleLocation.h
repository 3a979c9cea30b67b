#pragma once

#include <QString>

// The application bundle is laid out as <root>/Contents/{MacOS,Resources,Info.plist} on every platform.
namespace BundleLocation {

// The directory that holds "Contents", for an executable at <root>/Contents/MacOS/<name>.
QString rootForExecutable(const QString &executablePath);

// The running application's bundle root. Needs a QCoreApplication.
QString applicationRoot();

QString resourcesDirectory(const QString &root);
QString infoPlistPath(const QString &root);

} // namespace BundleLocation
