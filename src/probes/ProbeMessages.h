#pragma once

#include <QString>

// The desktop probe's own texts. They are English and never translated: the probe reports to the people and
// scripts that check a build, not to a player.
namespace ProbeMessages {

inline const QString failurePrefix = QStringLiteral("Desktop probe failed: ");
inline const QString success =
    QStringLiteral("Native character screen, Sphere confirmation and logout revocation verified.");

inline const QString missingConfiguration = QStringLiteral("Missing probe configuration.");
inline const QString originMismatch =
    QStringLiteral("Probe origin does not match this build. Rebuild the launcher for the intended environment.");
inline const QString signInStartedGame = QStringLiteral("Sign-in unexpectedly started the game.");
inline const QString clientExitedEarly = QStringLiteral("Native client exited before character selection.");
inline const QString characterScreenTimedOut = QStringLiteral("Native character screen timed out.");
inline const QString charactersNotConfirmed = QStringLiteral("Sphere did not confirm the character list.");
inline const QString connectionNotClosed = QStringLiteral("Web logout did not close the native game connection.");

} // namespace ProbeMessages
