#include "devenv/platform/AccountEndpoints.h"

#include "devenv/platform/ApiError.h"
#include "devenv/platform/DevCrypto.h"
#include "devenv/platform/JsonHttp.h"
#include "devenv/platform/PlatformState.h"
#include "devenv/platform/Totp.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <httplib.h>

namespace {

const QString knownLocales[] = {QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ru")};

// The same rules as the launcher's registration form.
bool validUsername(const QString &username)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{2,23}$"));
    return pattern.match(username).hasMatch();
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, email);
    int count = 0;
    while (graphemes.toNextBoundary() != -1)
        ++count;
    return count <= 254 && pattern.match(email).hasMatch();
}

void requireValidPassword(const QString &password)
{
    if (password.size() < 15 || password.size() > 128)
        throw ApiError(400, QStringLiteral("Parola 15 ile 128 karakter arasında olmalı."));
}

void requireLocale(const QJsonObject &body)
{
    const QString locale = JsonHttp::optionalText(body, QStringLiteral("locale"));
    if (!locale.isEmpty() &&
        std::find(std::begin(knownLocales), std::end(knownLocales), locale) == std::end(knownLocales))
        throw ApiError(400, QStringLiteral("Geçersiz dil seçimi."));
}

void setSessionCookie(httplib::Response &response, const QString &token)
{
    response.set_header("Set-Cookie", (QLatin1String(PlatformState::sessionCookie) + QLatin1Char('=') + token +
                                       QStringLiteral("; Path=/; Secure; HttpOnly; SameSite=Strict"))
                                          .toStdString());
}

void clearCookie(httplib::Response &response, const char *name)
{
    response.set_header(
        "Set-Cookie", (QLatin1String(name) + QStringLiteral("=; Path=/; Secure; HttpOnly; SameSite=Strict; Max-Age=0"))
                          .toStdString());
}

QJsonObject sessionAnswer(const Account &account, const WebSession &session)
{
    return QJsonObject{
        {QStringLiteral("csrf"), session.csrf},
        {QStringLiteral("user"),
         QJsonObject{
             {QStringLiteral("id"), account.id},
             {QStringLiteral("username"), account.username},
             {QStringLiteral("email"), account.email},
             {QStringLiteral("gameAccount"), account.username.toLower()},
             {QStringLiteral("mfaEnabled"), !account.mfaSecret.isEmpty()},
         }},
    };
}

} // namespace

AccountEndpoints::AccountEndpoints(PlatformState &state) : m_state(state) {}

void AccountEndpoints::requireSecondFactor(Account &account, const QString &code)
{
    if (account.mfaSecret.isEmpty())
        return;
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        throw ApiError(401, QStringLiteral("Doğrulama kodu gerekli."));
    if (Totp::verify(account.mfaSecret, trimmed, QDateTime::currentSecsSinceEpoch()))
        return;
    const QByteArray digest = DevCrypto::sha256(trimmed.toLower().toUtf8());
    for (qsizetype i = 0; i < account.recoveryCodeDigests.size(); ++i) {
        if (DevCrypto::equalConstantTime(account.recoveryCodeDigests[i], digest)) {
            account.recoveryCodeDigests.removeAt(i);
            return;
        }
    }
    throw ApiError(401, QStringLiteral("Doğrulama kodu hatalı."));
}

void AccountEndpoints::install(httplib::Server &server)
{
    server.Post(
        "/api/register", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard lock(m_state.mutex);
            m_state.requireOrigin(request);
            const QJsonObject body = JsonHttp::body(request);
            const QString username = JsonHttp::text(body, QStringLiteral("username"));
            const QString email = JsonHttp::text(body, QStringLiteral("email"));
            const QString password = JsonHttp::text(body, QStringLiteral("password"));
            requireLocale(body);
            if (!validUsername(username))
                throw ApiError(
                    400,
                    QStringLiteral("Kullanıcı adı 3–24 harf, rakam veya alt çizgiden oluşmalı ve harfle başlamalı."));
            if (!validEmail(email))
                throw ApiError(400, QStringLiteral("Geçerli bir e-posta adresi girin."));
            requireValidPassword(password);
            if (m_state.usernameTaken(username))
                throw ApiError(409, QStringLiteral("Bu kullanıcı adı zaten kullanılıyor."));
            if (m_state.emailTaken(email))
                throw ApiError(409, QStringLiteral("Bu e-posta adresi zaten kullanılıyor."));
            const Account &account = m_state.createAccount(username, email, password);
            const QString token = m_state.startWebSession(account.id);
            setSessionCookie(response, token);
            JsonHttp::send(response, 201,
                           {{QStringLiteral("ok"), true}, {QStringLiteral("csrf"), m_state.webSessions[token].csrf}});
        }));

    server.Post(
        "/api/login", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard lock(m_state.mutex);
            m_state.requireOrigin(request);
            const QJsonObject body = JsonHttp::body(request);
            const QString identity = JsonHttp::text(body, QStringLiteral("identity"));
            const QString password = JsonHttp::text(body, QStringLiteral("password"));
            const QString code = JsonHttp::optionalText(body, QStringLiteral("code"));
            requireLocale(body);
            Account *account = m_state.findAccount(identity);
            const QString throttleKey = account ? account->id : identity.trimmed().toLower();
            const auto now = SignInThrottle::Clock::now();
            if (m_state.throttle.locked(throttleKey, now))
                throw ApiError(
                    429, QStringLiteral("Çok fazla başarısız giriş denemesi. Lütfen bir dakika sonra tekrar deneyin."));
            if (!account || !DevCrypto::verifyPassword(password, account->passwordHash)) {
                m_state.throttle.recordFailure(throttleKey, now);
                throw ApiError(401, QStringLiteral("Kullanıcı adı veya parola hatalı."));
            }
            try {
                requireSecondFactor(*account, code);
            } catch (const ApiError &) {
                // Asking for the code is not a failed attempt; a wrong code is.
                if (!code.trimmed().isEmpty())
                    m_state.throttle.recordFailure(throttleKey, now);
                throw;
            }
            m_state.throttle.reset(throttleKey);
            const QString previous = m_state.sessionToken(request);
            if (m_state.webSessions.contains(previous))
                m_state.endWebSession(previous);
            const QString token = m_state.startWebSession(account->id);
            setSessionCookie(response, token);
            JsonHttp::send(response, 200,
                           {{QStringLiteral("ok"), true}, {QStringLiteral("csrf"), m_state.webSessions[token].csrf}});
        }));

    server.Get("/api/session", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                   const std::lock_guard lock(m_state.mutex);
                   const WebSession &session = m_state.requireSession(request);
                   JsonHttp::send(response, 200, sessionAnswer(m_state.accounts[session.accountId], session));
               }));

    server.Post("/api/password",
                JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                    const std::lock_guard lock(m_state.mutex);
                    const WebSession &session = m_state.requirePostSession(request);
                    const QJsonObject body = JsonHttp::body(request);
                    const QString current = JsonHttp::text(body, QStringLiteral("currentPassword"));
                    const QString password = JsonHttp::text(body, QStringLiteral("password"));
                    const QString code = JsonHttp::optionalText(body, QStringLiteral("code"));
                    Account &account = m_state.accounts[session.accountId];
                    if (!DevCrypto::verifyPassword(current, account.passwordHash))
                        throw ApiError(400, QStringLiteral("Mevcut parola hatalı."));
                    requireValidPassword(password);
                    requireSecondFactor(account, code);
                    account.passwordHash = DevCrypto::hashPassword(password);
                    m_state.endOtherWebSessions(account.id, m_state.sessionToken(request));
                    JsonHttp::send(response, 200, {{QStringLiteral("ok"), true}});
                }));

    server.Post("/api/logout", JsonHttp::guarded([this](const httplib::Request &request, httplib::Response &response) {
                    const std::lock_guard lock(m_state.mutex);
                    m_state.requirePostSession(request);
                    m_state.signOut(m_state.sessionToken(request));
                    clearCookie(response, PlatformState::sessionCookie);
                    clearCookie(response, PlatformState::gameCookie);
                    JsonHttp::send(response, 200, {{QStringLiteral("ok"), true}});
                }));
}
