#pragma once

#include "support/LauncherError.h"

// A failure of the HTTPS client: the request never produced an answer that could be read. The kind
// decides the text the player sees; Qt's own error strings never reach the player.
class NetworkError : public LauncherError
{
public:
    enum class Kind {
        BadUrl,
        Cancelled,
        TimedOut,
        CannotConnectToHost,
        ConnectionLost,
        SecureConnectionFailed,
        BadServerResponse,
        CannotParseResponse,
        CannotDecodeContent,
        Other,
    };

    explicit NetworkError(Kind kind);

    Kind kind() const { return m_kind; }

    // The Turkish source text of a kind (the language packs' key).
    static QString sourceText(Kind kind);

private:
    Kind m_kind;
};
