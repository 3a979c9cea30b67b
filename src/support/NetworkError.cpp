/*
 * Maps a failure kind to its text, which the constructor hands to the base class without arguments
 * while keeping the kind for callers to branch on.
 */
#include "support/NetworkError.h"

#include "support/SupportTexts.h"

NetworkError::NetworkError(Kind kind) : LauncherError(sourceText(kind)), m_kind(kind) {}

// Static, so the constructor can call it before the base class exists.
QString NetworkError::sourceText(Kind kind)
{
    switch (kind) {
    case Kind::BadUrl:
        return SupportTexts::badUrl;
    case Kind::Cancelled:
        return SupportTexts::cancelled;
    case Kind::TimedOut:
        return SupportTexts::timedOut;
    case Kind::CannotConnectToHost:
        return SupportTexts::cannotConnectToHost;
    case Kind::ConnectionLost:
        return SupportTexts::connectionLost;
    case Kind::SecureConnectionFailed:
        return SupportTexts::secureConnectionFailed;
    case Kind::BadServerResponse:
        return SupportTexts::badServerResponse;
    case Kind::CannotParseResponse:
        return SupportTexts::cannotParseResponse;
    case Kind::CannotDecodeContent:
        return SupportTexts::cannotDecodeContent;
    case Kind::Other:
        return SupportTexts::otherNetworkFailure;
    }
    // With no default in the switch, a new Kind needs its own case above, or its error carries an
    // empty text.
    return {};
}
