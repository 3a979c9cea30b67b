#include "PlatformError.h"

PlatformError::PlatformError(const QString &message, std::optional<int> statusCode)
    : LauncherError(message), m_statusCode(statusCode)
{
}
