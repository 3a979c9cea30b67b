#include "support/BundleLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace BundleLocation {

QString rootForExecutable(const QString &executablePath)
{
    QDir dir = QFileInfo(executablePath).absoluteDir(); // Contents/MacOS
    dir.cdUp();                                         // Contents
    dir.cdUp();                                         // the bundle root
    return dir.absolutePath();
}

namespace {

QString &recordedExecutable()
{
    static QString path;
    return path;
}

} // namespace

void recordExecutablePath(const QString &path)
{
    // A bare name was found through PATH; anything with a "/" is relative to the directory we started in.
    // Links are resolved: an installed launcher starts through a command link outside its bundle.
    const QString found = path.contains(u'/') ? path : QStandardPaths::findExecutable(path);
    recordedExecutable() = found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

QString applicationRoot()
{
    if (QCoreApplication::instance())
        return rootForExecutable(QCoreApplication::applicationFilePath());
    const QString &recorded = recordedExecutable();
    return recorded.isEmpty() ? QString() : rootForExecutable(recorded);
}

QString resourcesDirectory(const QString &root)
{
    return root + QStringLiteral("/Contents/Resources");
}

QString infoPlistPath(const QString &root)
{
    return root + QStringLiteral("/Contents/Info.plist");
}

QString frameworksDirectory(const QString &root)
{
    return root + QStringLiteral("/Contents/Frameworks");
}

} // namespace BundleLocation
