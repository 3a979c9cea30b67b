// libFuzzer target: the checks that turn the platform's answers into the launch configuration, and its writing.
// The input holds, split at NUL bytes, the desktop connection configuration, the game session answer and the
// Set-Cookie lines of the platform. Whatever they hold, the checks end in an answer, never in a crash; what
// they accept is what the answers say; and the written launch configuration is JSON that reads back as exactly
// the accepted values, each in its own key, with "macroSync" present exactly when a usable one was offered.
#include "platform/LaunchConfiguration.h"
#include "support/JsonReadError.h"
#include "support/StrictJson.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkCookie>
#include <QStringList>

#include <cstdlib>
#include <optional>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The answer as the request core hands it on: an object, or nothing.
std::optional<QJsonObject> answer(const QByteArray &body)
{
    try {
        const QJsonDocument document = StrictJson::read(body);
        return document.isObject() ? std::optional(document.object()) : std::nullopt;
    } catch (const JsonReadError &) {
        return std::nullopt;
    }
}

QByteArray part(const QList<QByteArray> &parts, qsizetype index)
{
    return index < parts.size() ? parts.at(index) : QByteArray();
}

// The client's side of a launch, fixed and distinct from any value the answers are meant to supply.
const QString locale = QStringLiteral("tr");
const QString origin = QStringLiteral("https://play.morvane.test");
const QString gameDirectory = QStringLiteral("/fuzz/Assets/tr");
const QString csrf = QStringLiteral("csrf-token");
const PlatformAccount account{QStringLiteral("4f1c2a9e-0000-4000-8000-000000000001"), QStringLiteral("player"),
                              QStringLiteral("player@morvane.test"), QStringLiteral("game-account"), false};

// The keys of a launch configuration, without "macroSync".
const QStringList launchKeys{
    QStringLiteral("origin"),        QStringLiteral("transportUrl"),  QStringLiteral("transportKey"),
    QStringLiteral("cookie"),        QStringLiteral("locale"),        QStringLiteral("uoDirectory"),
    QStringLiteral("clientVersion"), QStringLiteral("gameSessionId"), QStringLiteral("gameAccount")};

QJsonValue member(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key));
}

// The cookies the store would hold: only those named as the platform's session cookies count, in their order.
void checkCookies(const QList<QNetworkCookie> &cookies)
{
    QStringList named;
    int sessions = 0;
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.name() == "__Host-gp_session" || cookie.name() == "__Host-gp_game")
            named.append(QString::fromUtf8(cookie.name() + '=' + cookie.value()));
        if (cookie.name() == "__Host-gp_session")
            ++sessions;
    }
    const std::optional<QString> kept = LaunchConfiguration::sessionCookies(cookies);
    require(kept.has_value() == (named.size() == 2 && sessions == 1));
    if (kept)
        require(*kept == named.join(QStringLiteral("; ")));
}

// The "macroSync" of the configuration is usable exactly when it is an object with the integer version 1 and a
// text shard id; what is offered for the launch carries the shard id and the client's own values, nothing else.
void checkMacroSync(const QJsonObject &configuration)
{
    const std::optional<QJsonObject> sync = LaunchConfiguration::macroSync(configuration, account, csrf);
    const QJsonValue offered = member(configuration, "macroSync");
    const QJsonObject offeredObject = offered.toObject();
    const bool usable = offered.isObject() && StrictJson::exactInteger(member(offeredObject, "version")) == 1 &&
                        member(offeredObject, "shardId").isString();
    require(sync.has_value() == usable);
    if (!sync)
        return;
    require(sync->size() == 4);
    require(StrictJson::exactInteger(member(*sync, "version")) == 1);
    require(member(*sync, "userId") == QJsonValue(account.id));
    require(member(*sync, "shardId") == member(offeredObject, "shardId"));
    require(member(*sync, "csrf") == QJsonValue(csrf));
}

void checkWritten(const QByteArray &written, const LaunchConfiguration::GameSession &session,
                  const QJsonObject &configuration)
{
    const std::optional<QJsonObject> document = answer(written);
    require(document.has_value());
    const std::optional<QJsonObject> sync = LaunchConfiguration::macroSync(configuration, account, csrf);
    QStringList expectedKeys = launchKeys;
    if (sync)
        expectedKeys.append(QStringLiteral("macroSync"));
    expectedKeys.sort();
    require(document->keys() == expectedKeys);

    const QJsonObject transport = member(configuration, "transport").toObject();
    const QJsonObject shard = member(configuration, "shard").toObject();
    require(member(*document, "origin") == QJsonValue(origin));
    require(member(*document, "transportUrl") == member(transport, "url"));
    require(member(*document, "transportKey") == member(transport, "key"));
    require(member(*document, "cookie") == QJsonValue(session.cookie));
    require(member(*document, "locale") == QJsonValue(locale));
    require(member(*document, "uoDirectory") == QJsonValue(QDir::toNativeSeparators(gameDirectory)));
    require(member(*document, "clientVersion") == member(shard, "clientVersion"));
    require(member(*document, "gameSessionId") == QJsonValue(session.id));
    require(member(*document, "gameAccount") == QJsonValue(account.gameAccount));
    if (sync)
        require(member(*document, "macroSync") == QJsonValue(*sync));
    require(LaunchConfiguration::write(session,
                                       {member(transport, "url").toString(), member(transport, "key").toString(),
                                        member(shard, "clientVersion").toString()},
                                       account, configuration) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const std::optional<QJsonObject> configuration = answer(part(parts, 0));
    const std::optional<QJsonObject> gameSession = answer(part(parts, 1));
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(part(parts, 2));
    checkCookies(cookies);
    if (!configuration)
        return 0;
    checkMacroSync(*configuration);

    // The session id is whatever text the game session answer holds; without one, nothing else is asked.
    const std::optional<QString> id =
        gameSession ? LaunchConfiguration::textOf(*gameSession, QLatin1String("id")) : std::nullopt;
    if (gameSession)
        require(id.has_value() == member(*gameSession, "id").isString());
    if (!id)
        return 0;

    const std::optional<LaunchConfiguration::DesktopConnection> connection =
        LaunchConfiguration::desktopConnection(*configuration, *id, locale);
    const QJsonObject transport = member(*configuration, "transport").toObject();
    const QJsonObject shard = member(*configuration, "shard").toObject();
    const bool acceptable = member(*configuration, "gameSessionId") == QJsonValue(*id) &&
                            member(*configuration, "locale") == QJsonValue(locale) &&
                            member(*configuration, "transport").isObject() && member(transport, "url").isString() &&
                            member(transport, "key").isString() && member(*configuration, "shard").isObject() &&
                            member(shard, "clientVersion").isString() &&
                            StrictJson::exactInteger(member(shard, "encryption")) == 0;
    require(connection.has_value() == acceptable);
    if (!connection)
        return 0;
    require(QJsonValue(connection->transportUrl) == member(transport, "url"));
    require(QJsonValue(connection->transportKey) == member(transport, "key"));
    require(QJsonValue(connection->clientVersion) == member(shard, "clientVersion"));

    const std::optional<QString> cookie = LaunchConfiguration::sessionCookies(cookies);
    if (!cookie)
        return 0;
    const LaunchConfiguration::GameSession session{origin, *cookie, locale, gameDirectory, *id, csrf};
    checkWritten(LaunchConfiguration::write(session, *connection, account, *configuration), session, *configuration);
    return 0;
}
