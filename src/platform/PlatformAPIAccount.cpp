// The account endpoints of PlatformAPI: sign-in, registration, the session check, password change, game
// session status and sign-out.
#include "platform/PlatformAPI.h"

#include "platform/PlatformError.h"
#include "platform/PlatformTexts.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace {

// A UUID in its standard 36-character text form, either letter case; no braces, no other spellings.
bool isUuidText(const QString &text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return text.size() == 36 && uuid.match(text).hasMatch();
}

// A JSON Boolean, or the numbers 0 and 1 standing for one.
std::optional<bool> flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
        return value.toDouble() == 1;
    return std::nullopt;
}

// The account of a session answer when every check holds, in the order they are made.
std::optional<std::pair<QString, PlatformAccount>> confirmedSession(const QJsonObject &answer)
{
    const QJsonValue csrf = answer.value(QLatin1String("csrf"));
    if (!csrf.isString() || csrf.toString().isEmpty())
        return std::nullopt;
    const QJsonValue user = answer.value(QLatin1String("user"));
    if (!user.isObject())
        return std::nullopt;
    const QJsonObject fields = user.toObject();
    const QJsonValue id = fields.value(QLatin1String("id"));
    if (!id.isString() || !isUuidText(id.toString()))
        return std::nullopt;
    const QJsonValue username = fields.value(QLatin1String("username"));
    const QJsonValue email = fields.value(QLatin1String("email"));
    const QJsonValue gameAccount = fields.value(QLatin1String("gameAccount"));
    if (!username.isString() || !email.isString() || !gameAccount.isString())
        return std::nullopt;
    const std::optional<bool> mfaEnabled = flag(fields.value(QLatin1String("mfaEnabled")));
    if (!mfaEnabled)
        return std::nullopt;
    return std::pair(csrf.toString(), PlatformAccount{id.toString(), username.toString(), email.toString(),
                                                      gameAccount.toString(), *mfaEnabled});
}

} // namespace

QCoro::Task<PlatformAccount> PlatformAPI::signIn(QString identity, QString password, QString code,
                                                 std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const QJsonObject body{{"identity", identity}, {"password", password}, {"code", code}, {"locale", m_locale}};
    co_await request(QStringLiteral("api/login"), body, token);
    co_return co_await refreshAccount(token);
}

QCoro::Task<PlatformAccount> PlatformAPI::registerAccount(QString username, QString email, QString password,
                                                          std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const QJsonObject body{{"username", username}, {"email", email}, {"password", password}, {"locale", m_locale}};
    co_await request(QStringLiteral("api/register"), body, token);
    co_return co_await refreshAccount(token);
}

QCoro::Task<PlatformAccount> PlatformAPI::refreshAccount(std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const QJsonObject answer = co_await request(QStringLiteral("api/session"), std::nullopt, token);
    auto confirmed = confirmedSession(answer);
    if (!confirmed) {
        // The server no longer confirms the web session; the game session's id is kept.
        m_account.reset();
        m_csrf.clear();
        m_userID.clear();
        throw PlatformError(PlatformTexts::unconfirmedSession, 401);
    }
    auto &[csrf, account] = *confirmed;
    m_userID = account.id;
    m_csrf = csrf;
    m_account = account;
    co_return account;
}

QCoro::Task<void> PlatformAPI::changePassword(QString current, QString password, QString code, std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    const QJsonObject body{{"currentPassword", current}, {"password", password}, {"code", code}};
    co_await request(QStringLiteral("api/password"), body, token);
}

QCoro::Task<QJsonObject> PlatformAPI::status(std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    // The id goes in unchanged; with no game session the path has two slashes in a row.
    co_return co_await request(QStringLiteral("api/play/") + m_gameID + QStringLiteral("/status"), std::nullopt, token);
}

QCoro::Task<void> PlatformAPI::logout(std::stop_token token)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    if (!m_csrf.isEmpty()) {
        try {
            co_await request(QStringLiteral("api/logout"), QJsonObject{}, token);
        } catch (...) {
            // Signing out locally does not depend on the server hearing of it.
        }
    }
    m_csrf.clear();
    m_account.reset();
    m_userID.clear();
    m_gameID.clear();
    m_session->shutdown();
}
