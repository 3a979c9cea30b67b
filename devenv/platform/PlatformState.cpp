#include "devenv/platform/PlatformState.h"

#include "devenv/platform/ApiError.h"
#include "devenv/platform/DevCrypto.h"
#include "devenv/platform/JsonHttp.h"

#include <QUuid>

#include <httplib.h>

namespace {

// Five failed sign-ins in a row lock the account for a minute.
constexpr int maxSignInFailures = 5;
constexpr std::chrono::seconds signInLockout(60);

} // namespace

PlatformState::PlatformState(QString origin, TransportHub &hub)
    : throttle(maxSignInFailures, signInLockout), transports(hub), m_origin(std::move(origin))
{
}

Account *PlatformState::findAccount(const QString &identity)
{
    const QString wanted = identity.trimmed();
    for (Account &account : accounts) {
        if (account.username.compare(wanted, Qt::CaseInsensitive) == 0 ||
            account.email.compare(wanted, Qt::CaseInsensitive) == 0) {
            return &account;
        }
    }
    return nullptr;
}

bool PlatformState::usernameTaken(const QString &username) const
{
    return std::any_of(accounts.cbegin(), accounts.cend(), [&](const Account &account) {
        return account.username.compare(username, Qt::CaseInsensitive) == 0;
    });
}

bool PlatformState::emailTaken(const QString &email) const
{
    return std::any_of(accounts.cbegin(), accounts.cend(),
                       [&](const Account &account) { return account.email.compare(email, Qt::CaseInsensitive) == 0; });
}

Account &PlatformState::createAccount(const QString &username, const QString &email, const QString &password)
{
    Account account;
    account.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    account.username = username;
    account.email = email;
    account.passwordHash = DevCrypto::hashPassword(password);
    return accounts.insert(account.id, account).value();
}

void PlatformState::requireOrigin(const httplib::Request &request) const
{
    if (JsonHttp::header(request, "Origin") != m_origin)
        throw ApiError(403, QStringLiteral("İstek kaynağı doğrulanamadı."));
}

QString PlatformState::sessionToken(const httplib::Request &request) const
{
    return JsonHttp::cookie(request, QLatin1String(sessionCookie));
}

WebSession &PlatformState::requireSession(const httplib::Request &request)
{
    const auto session = webSessions.find(sessionToken(request));
    if (session == webSessions.end() || !accounts.contains(session->accountId))
        throw ApiError(401, QStringLiteral("Oturumunuz sona erdi. Lütfen yeniden giriş yapın."));
    return session.value();
}

WebSession &PlatformState::requirePostSession(const httplib::Request &request)
{
    requireOrigin(request);
    WebSession &session = requireSession(request);
    if (!DevCrypto::equalConstantTime(JsonHttp::header(request, "X-CSRF-Token").toUtf8(), session.csrf.toUtf8()))
        throw ApiError(403, QStringLiteral("Güvenlik doğrulaması başarısız oldu. Sayfayı yenileyip tekrar deneyin."));
    return session;
}

QString PlatformState::startWebSession(const QString &accountId)
{
    const QString token = DevCrypto::randomToken();
    webSessions.insert(token, WebSession{accountId, DevCrypto::randomToken()});
    return token;
}

void PlatformState::endWebSession(const QString &token)
{
    endGameSessionsOf(token);
    webSessions.remove(token);
}

void PlatformState::signOut(const QString &token)
{
    if (logoutKeepsGameSessions)
        webSessions.remove(token);
    else
        endWebSession(token);
}

void PlatformState::endOtherWebSessions(const QString &accountId, const QString &keptToken)
{
    const QStringList tokens = webSessions.keys();
    for (const QString &token : tokens) {
        if (token != keptToken && webSessions.value(token).accountId == accountId)
            endWebSession(token);
    }
}

void PlatformState::endGameSessionsOf(const QString &webSessionToken)
{
    for (GameSession &game : gameSessions) {
        if (game.webSessionToken != webSessionToken || game.state == GameSession::State::closed)
            continue;
        game.state = GameSession::State::closed;
        transports.close(game.id);
    }
}
