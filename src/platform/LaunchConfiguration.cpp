/*
 * Checks the platform's JSON answers and the stored cookies, and writes the JSON document for the
 * native client from them. A check that fails gives no value instead of throwing, so the caller
 * decides how to report it. write() takes its connection and session as given: desktopConnection()
 * and sessionCookies() have to be run and tested before it. Only macroSync() is called from within
 * write(), because that part is optional.
 */
#include "platform/LaunchConfiguration.h"

#include "support/StrictJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QStringList>

namespace LaunchConfiguration {

std::optional<QString> textOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<DesktopConnection> desktopConnection(const QJsonObject &configuration, const QString &gameSessionId,
                                                   const QString &locale)
{
    // An absent optional differs from every string, even an empty one, so a missing or non-text id
    // is refused like a wrong one.
    if (textOf(configuration, QLatin1String("gameSessionId")) != gameSessionId)
        return std::nullopt;
    if (textOf(configuration, QLatin1String("locale")) != locale)
        return std::nullopt;
    const QJsonValue transport = configuration.value(QLatin1String("transport"));
    if (!transport.isObject())
        return std::nullopt;
    const auto url = textOf(transport.toObject(), QLatin1String("url"));
    const auto key = textOf(transport.toObject(), QLatin1String("key"));
    if (!url || !key)
        return std::nullopt;
    const QJsonValue shard = configuration.value(QLatin1String("shard"));
    if (!shard.isObject())
        return std::nullopt;
    const auto clientVersion = textOf(shard.toObject(), QLatin1String("clientVersion"));
    // Without an exact integer the optional is empty and so unequal to 0: a missing encryption
    // value is refused just as 1 is.
    if (!clientVersion || StrictJson::exactInteger(shard.toObject().value(QLatin1String("encryption"))) != 0)
        return std::nullopt;
    return DesktopConnection{*url, *key, *clientVersion};
}

std::optional<QJsonObject> macroSync(const QJsonObject &configuration, const PlatformAccount &account,
                                     const QString &csrf)
{
    const QJsonValue offered = configuration.value(QLatin1String("macroSync"));
    if (!offered.isObject())
        return std::nullopt;
    const auto shardId = textOf(offered.toObject(), QLatin1String("shardId"));
    if (StrictJson::exactInteger(offered.toObject().value(QLatin1String("version"))) != 1 || !shardId)
        return std::nullopt;
    // Only the shard id comes from the offer; the user id and token are the caller's.
    return QJsonObject{{"version", 1}, {"userId", account.id}, {"shardId", *shardId}, {"csrf", csrf}};
}

std::optional<QString> sessionCookies(const QList<QNetworkCookie> &cookies)
{
    QStringList kept;
    // Counted apart from the total, since two game cookies alone would also make two kept entries;
    // they leave this at 0 and are refused.
    int sessions = 0;
    for (const QNetworkCookie &cookie : cookies) {
        const bool session = cookie.name() == "__Host-gp_session";
        if (session || cookie.name() == "__Host-gp_game") {
            kept.append(QString::fromUtf8(cookie.name() + '=' + cookie.value()));
            sessions += session ? 1 : 0;
        }
    }
    // Two session cookies (a second one stored under another path) would leave the client without its game
    // cookie: the game needs one of each.
    if (kept.size() != 2 || sessions != 1)
        return std::nullopt;
    return kept.join(QStringLiteral("; "));
}

QByteArray write(const GameSession &session, const DesktopConnection &connection, const PlatformAccount &account,
                 const QJsonObject &configuration)
{
    // A relative game directory is made absolute against this process's working directory.
    QJsonObject document{
        {"origin", session.origin},
        {"transportUrl", connection.transportUrl},
        {"transportKey", connection.transportKey},
        {"cookie", session.cookie},
        {"locale", session.locale},
        {"uoDirectory", QDir::toNativeSeparators(QFileInfo(session.gameDirectory).absoluteFilePath())},
        {"clientVersion", connection.clientVersion},
        {"gameSessionId", session.id},
        {"gameAccount", account.gameAccount},
    };
    if (const std::optional<QJsonObject> sync = macroSync(configuration, account, session.csrf))
        document.insert(QLatin1String("macroSync"), *sync);
    return StrictJson::write(document);
}

} // namespace LaunchConfiguration
