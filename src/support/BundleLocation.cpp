#include "BundleLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace BundleLocation {

QString rootForExecutable(const QString &executablePath)
{
    QDir dir = QFileInfo(executablePath).absoluteDir(); // Contents/MacOS
    dir.cdUp();                                         // Contents
    dir.cdUp();                                         // the bundle root
    return dir.absolutePath();
}

QString applicationRoot()
{
    return rootForExecutable(QCoreApplication::applicationFilePath());
}

QString resourcesDirectory(const QString &root)
{
    return root + QStringLiteral("/Contents/Resources");
}

QString infoPlistPath(const QString &root)
{
    return root + QStringLiteral("/Contents/Info.plist");
}

} // namespace BundleLocation
