/*
 * Passes the text, with or without placeholder arguments, to LauncherError and keeps the optional
 * HTTP status itself.
 */
#include "platform/PlatformError.h"

PlatformError::PlatformError(const QString &message, std::optional<int> statusCode)
    : LauncherError(message), m_statusCode(statusCode)
{
}

PlatformError::PlatformError(const QString &sourceText, const QStringList &arguments, std::optional<int> statusCode)
    : LauncherError(sourceText, arguments), m_statusCode(statusCode)
{
}
