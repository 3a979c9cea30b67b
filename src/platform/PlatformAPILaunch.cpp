// The game session and launch data of PlatformAPI: the game data is brought up to date, a game session
// opened, and the platform's desktop connection configuration checked against both before it becomes the
// launch configuration of the native client.
#include "platform/PlatformAPI.h"

#include "locale/LauncherLocale.h"
#include "platform/CanonicalJson.h"
#include "platform/LaunchConfiguration.h"
#include "platform/PlatformError.h"
#include "platform/PlatformTexts.h"

#include <QDir>
#include <QJsonObject>

#include <algorithm>

namespace {

// A "locale" body of "api/play", made outside the coroutine (GCC 12, see support/TaskSupport.h).
QJsonObject playBody(const QString &locale, bool prepareOnly)
{
    QJsonObject body{{"locale", locale}};
    if (prepareOnly)
        body.insert(QLatin1String("prepareOnly"), true);
    return body;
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
    const std::optional<QString> gameSessionId = LaunchConfiguration::textOf(gameSession, QLatin1String("id"));
    if (!gameSessionId)
        throw PlatformError(PlatformTexts::gameSessionNotOpened);
    m_gameID = *gameSessionId;

    const QJsonObject configuration = co_await request(QStringLiteral("local/mobile-config"), std::nullopt, token);
    const std::optional<LaunchConfiguration::DesktopConnection> connection =
        LaunchConfiguration::desktopConnection(configuration, *gameSessionId, m_locale);
    if (!connection || !m_hasCookieStore)
        throw PlatformError(PlatformTexts::desktopConfigurationMissing);

    // Both answers must describe the same data set as the one just synchronised, and the pack must not have
    // changed meanwhile.
    if (LaunchConfiguration::textOf(configuration, QLatin1String("localeVersion")) != packVersion())
        throw PlatformError(PlatformTexts::languagePackUpdated);
    const QJsonValue configuredManifest = configuration.value(QLatin1String("manifest"));
    if (!configuredManifest.isObject() || CanonicalJson::encode(configuredManifest) != manifestEncoding)
        throw PlatformError(PlatformTexts::languagePackUpdated);

    const std::optional<QString> cookie = LaunchConfiguration::sessionCookies(m_session->cookiesFor(m_origin));
    if (!cookie)
        throw PlatformError(PlatformTexts::gameSessionUnconfirmed);

    co_return LaunchConfiguration::write(
        LaunchConfiguration::GameSession{m_originText, *cookie, m_locale, gameDirectory, *gameSessionId, m_csrf},
        *connection, account, configuration);
}
