// The game session and launch data of PlatformAPI: the game data is brought up to date, a game session
// opened, and the platform's desktop connection configuration checked against both before it becomes the
// launch configuration of the native client.
#include "platform/PlatformAPI.h"

#include "locale/LauncherLocale.h"
#include "platform/CanonicalJson.h"
#include "platform/PlatformError.h"
#include "platform/PlatformTexts.h"
#include "support/StrictJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace {

// The text of key in object, when it is a text.
std::optional<QString> textOf(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// What the launch configuration takes from the desktop connection configuration.
struct DesktopConnection
{
    QString transportUrl;
    QString transportKey;
    QString clientVersion;
};

// The checks of the desktop connection configuration on its own, in the order they are made.
std::optional<DesktopConnection> desktopConnection(const QJsonObject &configuration, const QString &gameSessionId,
                                                   const QString &locale)
{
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
    if (!clientVersion || StrictJson::exactInteger(shard.toObject().value(QLatin1String("encryption"))) != 0)
        return std::nullopt;
    return DesktopConnection{*url, *key, *clientVersion};
}

// The "macroSync" object of the launch configuration, when the platform offers a usable one.
std::optional<QJsonObject> macroSync(const QJsonObject &configuration, const PlatformAccount &account,
                                     const QString &csrf)
{
    const QJsonValue offered = configuration.value(QLatin1String("macroSync"));
    if (!offered.isObject())
        return std::nullopt;
    const auto shardId = textOf(offered.toObject(), QLatin1String("shardId"));
    if (StrictJson::exactInteger(offered.toObject().value(QLatin1String("version"))) != 1 || !shardId)
        return std::nullopt;
    return QJsonObject{{"version", 1}, {"userId", account.id}, {"shardId", *shardId}, {"csrf", csrf}};
}

// The "cookie" value: the two platform session cookies in the store's order, or nothing unless exactly two.
std::optional<QString> sessionCookies(const QList<QNetworkCookie> &cookies)
{
    QStringList kept;
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.name() == "__Host-gp_session" || cookie.name() == "__Host-gp_game")
            kept.append(QString::fromUtf8(cookie.name() + '=' + cookie.value()));
    }
    if (kept.size() != 2)
        return std::nullopt;
    return kept.join(QStringLiteral("; "));
}

// A "locale" body of "api/play"; GCC 12 cannot build such braced lists inside a coroutine ("array used as
// initializer"), so they are made out here.
QJsonObject playBody(const QString &locale, bool prepareOnly)
{
    QJsonObject body{{"locale", locale}};
    if (prepareOnly)
        body.insert(QLatin1String("prepareOnly"), true);
    return body;
}

// What the launch configuration takes from the client and the game session.
struct GameSession
{
    QString origin;
    QString cookie;
    QString locale;
    QString gameDirectory;
    QString id;
    QString csrf;
};

QByteArray launchConfiguration(const GameSession &session, const DesktopConnection &connection,
                               const PlatformAccount &account, const QJsonObject &configuration)
{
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

} // namespace

void PlatformAPI::setPackVersionSource(PackVersionSource source)
{
    m_packVersionSource = std::move(source);
}

std::optional<QString> PlatformAPI::packVersion() const
{
    return m_packVersionSource ? m_packVersionSource(m_locale) : LauncherLocale::version(m_locale);
}

QCoro::Task<QByteArray> PlatformAPI::launchData(QString directory, DesktopAssetDownloader::Progress progress,
                                                std::stop_token token,
                                                DesktopAssetDownloader::ByteProgress byteProgress)
{
    const std::shared_ptr<PlatformAPI> self = shared_from_this();
    if (!m_account || m_csrf.isEmpty())
        throw PlatformError(PlatformTexts::signInFirst);
    const PlatformAccount account = *m_account;

    co_await request(QStringLiteral("api/play"), playBody(m_locale, true), token);
    const QJsonObject manifestAnswer =
        co_await request(QStringLiteral("local/mobile-assets?locale=") + m_locale, std::nullopt, token);
    const DesktopAssetManifest manifest = DesktopAssetManifest::fromJson(manifestAnswer);
    const QByteArray manifestEncoding = CanonicalJson::encode(manifestAnswer);
    const std::optional<QString> version = packVersion();
    if (manifest.locale != m_locale || !version || *version != manifest.localeVersion)
        throw PlatformError(PlatformTexts::languagePackUpdated);

    const QDir assets(QDir(directory).filePath(QStringLiteral("Assets")));
    QStringList otherCodes = LauncherLocale::names().keys();
    otherCodes.removeAll(m_locale);
    std::sort(otherCodes.begin(), otherCodes.end());
    QStringList cachedDirectories;
    for (const QString &code : std::as_const(otherCodes))
        cachedDirectories.append(assets.filePath(code));
    const QString gameDirectory = co_await DesktopAssetDownloader::prepare(
        manifest, m_contentHost, assets.filePath(m_locale), QString(), cachedDirectories, std::move(progress),
        std::nullopt, token, std::move(byteProgress));

    const QJsonObject gameSession = co_await request(QStringLiteral("api/play"), playBody(m_locale, false), token);
    const std::optional<QString> gameSessionId = textOf(gameSession, QLatin1String("id"));
    if (!gameSessionId)
        throw PlatformError(PlatformTexts::gameSessionNotOpened);
    m_gameID = *gameSessionId;

    const QJsonObject configuration = co_await request(QStringLiteral("local/mobile-config"), std::nullopt, token);
    const std::optional<DesktopConnection> connection = desktopConnection(configuration, *gameSessionId, m_locale);
    if (!connection || !m_hasCookieStore)
        throw PlatformError(PlatformTexts::desktopConfigurationMissing);

    // Both answers must describe the same data set as the one just synchronised, and the pack must not have
    // changed meanwhile.
    if (textOf(configuration, QLatin1String("localeVersion")) != packVersion())
        throw PlatformError(PlatformTexts::languagePackUpdated);
    const QJsonValue configuredManifest = configuration.value(QLatin1String("manifest"));
    if (!configuredManifest.isObject() || CanonicalJson::encode(configuredManifest) != manifestEncoding)
        throw PlatformError(PlatformTexts::languagePackUpdated);

    const std::optional<QString> cookie = sessionCookies(m_session->cookiesFor(m_origin));
    if (!cookie)
        throw PlatformError(PlatformTexts::gameSessionUnconfirmed);

    co_return launchConfiguration(GameSession{m_originText, *cookie, m_locale, gameDirectory, *gameSessionId, m_csrf},
                                  *connection, account, configuration);
}
