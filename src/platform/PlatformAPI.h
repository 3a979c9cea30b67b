#pragma once

#include "assets/DesktopAssetDownloader.h"
#include "platform/MFAEnrollment.h"
#include "platform/PlatformAccount.h"
#include "support/HttpsSession.h"
#include "support/SessionConfiguration.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// The client of the web platform, one per web session, living on the main thread. It is shared
// (std::shared_ptr): every operation keeps the client alive until it ends, so dropping the owner's
// reference never leaves a suspended operation writing into a dead object. Dropping it cancels nothing;
// logout() signs out and shuts the session down.
//
// Every operation takes an optional stop token; stopping it ends the wait with
// NetworkError(Kind::Cancelled), as does shutting the session down.
class PlatformAPI : public std::enable_shared_from_this<PlatformAPI>
{
public:
    // Throws PlatformError "Invalid display language" when locale is not a display language code. origin is
    // the web platform's; game data objects are downloaded from contentHost only.
    static std::shared_ptr<PlatformAPI> create(const QString &locale, const SessionConfiguration &configuration,
                                               const QString &origin, const QString &contentHost);

    PlatformAPI(const PlatformAPI &) = delete;
    PlatformAPI &operator=(const PlatformAPI &) = delete;

    const QString &locale() const { return m_locale; }
    const QUrl &origin() const { return m_origin; }
    const QString &contentHost() const { return m_contentHost; }
    HttpsSession &session() const { return *m_session; }

    // How long a request may wait for the platform's next bytes before it fails with NetworkError(Kind::TimedOut).
    std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    const QString &csrf() const { return m_csrf; }
    void setCsrf(const QString &csrf) { m_csrf = csrf; }
    const QString &gameID() const { return m_gameID; }
    void setGameID(const QString &gameID) { m_gameID = gameID; }
    const QString &userID() const { return m_userID; }
    const std::optional<PlatformAccount> &account() const { return m_account; }

    // The one request path of the client: path is a reference relative to the origin; a body makes the
    // request a POST with that JSON object, no body a GET. Returns the top-level object of a 2xx answer.
    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body = std::nullopt,
                                     std::stop_token token = {});

    // Account endpoints.
    QCoro::Task<PlatformAccount> signIn(QString identity, QString password, QString code, std::stop_token token = {});
    QCoro::Task<PlatformAccount> registerAccount(QString username, QString email, QString password,
                                                 std::stop_token token = {});
    QCoro::Task<PlatformAccount> refreshAccount(std::stop_token token = {});
    QCoro::Task<void> changePassword(QString current, QString password, QString code, std::stop_token token = {});
    QCoro::Task<QJsonObject> status(std::stop_token token = {});
    // Never fails; afterwards the client is finished.
    QCoro::Task<void> logout(std::stop_token token = {});

    // Two-step verification endpoints.
    QCoro::Task<MFAEnrollment> setupMFA(QString password, std::stop_token token = {});
    QCoro::Task<QStringList> enableMFA(QString code, std::stop_token token = {});
    QCoro::Task<void> disableMFA(QString password, QString code, std::stop_token token = {});

    // Game session and launch data: announces the game start, brings the display language's game data below
    // directory/Assets up to date (progress and byteProgress are handed to the synchroniser), opens a game
    // session (gameID), cross-checks the desktop connection configuration and returns the launch configuration
    // of the native client as compact JSON. Needs a signed-in client.
    QCoro::Task<QByteArray> launchData(QString directory, DesktopAssetDownloader::Progress progress,
                                       std::stop_token token = {},
                                       DesktopAssetDownloader::ByteProgress byteProgress = {});

    // Where launchData reads the version of a display language's pack; the running bundle's packs unless set.
    using PackVersionSource = std::function<std::optional<QString>(const QString &code)>;
    void setPackVersionSource(PackVersionSource source);

private:
    PlatformAPI(QString locale, const SessionConfiguration &configuration, const QString &origin, QString contentHost);

    // The resolved URL, or NetworkError(Kind::BadUrl) when path leaves the origin.
    QUrl confine(const QString &path) const;
    // The pack version of the display language, read afresh.
    std::optional<QString> packVersion() const;

    QString m_locale;
    QUrl m_origin;
    QString m_originText;
    QString m_contentHost;
    std::shared_ptr<HttpsSession> m_session;
    bool m_hasCookieStore = true;
    std::chrono::milliseconds m_requestTimeout = std::chrono::seconds(20);
    QString m_csrf;
    QString m_gameID;
    QString m_userID;
    std::optional<PlatformAccount> m_account;
    PackVersionSource m_packVersionSource;
};
