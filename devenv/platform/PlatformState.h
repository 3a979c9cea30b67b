#pragma once

#include "devenv/platform/SignInThrottle.h"
#include "devenv/platform/TransportHub.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>

namespace httplib {
struct Request;
} // namespace httplib

struct Account
{
    QString id;
    QString username;
    QString email;
    QString passwordHash;
    QByteArray mfaSecret;                  // empty while two-step verification is off
    QByteArray pendingMfaSecret;           // an enrollment that was started but not confirmed yet
    QList<QByteArray> recoveryCodeDigests; // SHA-256 of each unused recovery code
};

struct WebSession
{
    QString accountId;
    QString csrf;
};

struct GameSession
{
    enum class State { waiting, characters, closed };

    QString id;
    QString accountId;
    QString webSessionToken;
    QString cookieToken;
    QString transportKey;
    QString locale;
    State state = State::waiting;
};

// Accounts, web sessions and game sessions, kept in memory only: a restart forgets them (the demo account
// is created again at every start). Every member is used under `mutex`.
class PlatformState
{
public:
    static constexpr const char *sessionCookie = "__Host-gp_session";
    static constexpr const char *gameCookie = "__Host-gp_game";

    PlatformState(QString origin, TransportHub &transports);

    std::mutex mutex;
    QHash<QString, Account> accounts;         // by id
    QHash<QString, WebSession> webSessions;   // by cookie value
    QHash<QString, GameSession> gameSessions; // by id
    SignInThrottle throttle;
    // A platform that misbehaves on purpose, for testing launchers: sign-out leaves the game connections open.
    bool logoutKeepsGameSessions = false;

    Account *findAccount(const QString &identity);
    bool usernameTaken(const QString &username) const;
    bool emailTaken(const QString &email) const;
    Account &createAccount(const QString &username, const QString &email, const QString &password);

    // A POST of the web platform must come from the platform's own pages (the launcher sends its origin).
    void requireOrigin(const httplib::Request &request) const;
    // The web session named by the request's session cookie, or 401.
    WebSession &requireSession(const httplib::Request &request);
    QString sessionToken(const httplib::Request &request) const;
    // A state-changing request: origin, session and the session's CSRF token.
    WebSession &requirePostSession(const httplib::Request &request);

    QString startWebSession(const QString &accountId);
    void endWebSession(const QString &token);
    // What a sign-out ends: the web session and, unless logoutKeepsGameSessions, its game sessions.
    void signOut(const QString &token);
    void endOtherWebSessions(const QString &accountId, const QString &keptToken);

    TransportHub &transports;

private:
    void endGameSessionsOf(const QString &webSessionToken);

    QString m_origin;
};
