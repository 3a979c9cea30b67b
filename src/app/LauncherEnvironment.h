#pragma once

#include <QString>

// Build constants; nothing reads them from the environment, a file or the preferences.
namespace LauncherEnvironment {

// The absolute HTTPS origin of the web platform: scheme and host only, no trailing "/".
QString origin();

bool isDevelopment();

} // namespace LauncherEnvironment
