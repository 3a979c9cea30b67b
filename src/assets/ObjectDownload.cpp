// Object download: content addresses, the download session and the fetch of one object.
#include "DesktopAssetDownloader.h"

#include "FileSystemError.h"
#include "FileWriteError.h"
#include "NetworkError.h"
#include "ObjectFetch.h"
#include "TaskSupport.h"
#include "WrittenUrl.h"

#include <morvane/BuildSettings.h>

#include <QFile>
#include <QObject>
#include <QScopeGuard>

#include <cerrno>

namespace {

using Kind = NetworkError::Kind;

} // namespace

QUrl DesktopAssetDownloader::assetURL(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const bool accepted =
        parsed.isValid() && !parsed.isRelative() && WrittenUrl::scheme(url) == QLatin1String("https") &&
        WrittenUrl::host(url) == QLatin1String(BuildSettings::contentHost) &&
        (parsed.port() == -1 || parsed.port() == 443) && parsed.userName().isEmpty() && parsed.password().isEmpty() &&
        !parsed.hasFragment() && parsed.path(QUrl::FullyEncoded).startsWith(QLatin1String("/objects/"));
    if (!accepted)
        throw NetworkError(Kind::BadURL);
    return parsed;
}

std::shared_ptr<HttpsSession> DesktopAssetDownloader::downloadSession(std::optional<SessionConfiguration> configuration)
{
    SessionConfiguration base = configuration.value_or(SessionConfiguration::ephemeral());
    // Objects are public: nothing of the player's web session may travel to the content host, and nothing
    // it sets is kept. A session never has a cache, stored credentials or headers of its own.
    base.acceptsCookies = false;
    return HttpsSession::create(base);
}

HttpsRequest DesktopAssetDownloader::downloadRequest(const QUrl &source)
{
    HttpsRequest request;
    request.url = source;
    request.method = "GET";
    request.timeout = std::chrono::seconds(900);
    return request;
}

QCoro::Task<void> DesktopAssetDownloader::download(HttpsRequest request, std::shared_ptr<HttpsSession> session,
                                                   QString destination, qint64 maximumLength, std::stop_token token,
                                                   std::function<void(qint64 size)> grown)
{
    TaskSupport::throwIfStopped(token);
    QFile file(destination);
    file.setObjectName(destination);
    // NewOnly: a file already there is never overwritten or appended to. Unbuffered: each arriving piece
    // goes straight to the file, no second copy in memory.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw FileSystemError(FileSystemError::Operation::Create, destination, errno);
    auto removeDestination = qScopeGuard([&file] {
        file.close();
        file.remove();
    });

    // A session already shut down refuses new requests, as it would its own.
    if (session->isShutDown())
        throw NetworkError(Kind::Cancelled);
    {
        // The object comes over a socket of its own on this thread (see ObjectFetch), but cancelling still shuts
        // the whole session down, on the session's own thread; the anchor lives there and drops the queued call
        // if the download has ended first.
        QObject anchor;
        const std::weak_ptr<HttpsSession> weakSession = session;
        std::stop_callback onStop(token, [&anchor, weakSession] {
            QMetaObject::invokeMethod(
                &anchor,
                [weakSession] {
                    if (const auto target = weakSession.lock())
                        target->shutdown();
                },
                Qt::QueuedConnection);
        });
        // The fetch's own stop handling may end the wait before the queued call has run: shut down here too.
        const auto shutDownWhenStopped = qScopeGuard([&session, &token] {
            if (token.stop_requested())
                session->shutdown();
        });
        ObjectFetch fetch(request.url, request.timeout, maximumLength, file, std::move(grown));
        co_await fetch.run(token);
    }

    if (!file.flush())
        throw FileWriteError(destination);
    file.close();
    removeDestination.dismiss();
}
