#include "app/LauncherEnvironment.h"

#include <morvane/BuildSettings.h>

namespace LauncherEnvironment {

QString origin()
{
    return QString::fromUtf8(BuildSettings::origin);
}

bool isDevelopment()
{
    return BuildSettings::isDevelopment;
}

} // namespace LauncherEnvironment
