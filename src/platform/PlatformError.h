#pragma once

#include "support/LauncherError.h"

#include <optional>

// The error the platform client shows to the player: its description is exactly the message (a fixed
// Turkish text of the client or the server's own "error" text), with the HTTP status that caused it when
// it came from a response.
class PlatformError : public LauncherError
{
public:
    explicit PlatformError(const QString &message, std::optional<int> statusCode = std::nullopt);
    // A fixed text with placeholders: the pack key stays the text, the message has the arguments filled in.
    PlatformError(const QString &sourceText, const QStringList &arguments, std::optional<int> statusCode);

    QString message() const { return description(); }
    std::optional<int> statusCode() const { return m_statusCode; }
    void setStatusCode(std::optional<int> statusCode) { m_statusCode = statusCode; }

private:
    std::optional<int> m_statusCode;
};
