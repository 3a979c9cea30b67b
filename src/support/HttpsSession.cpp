#include "support/HttpsSession.h"

#include "support/NetworkError.h"
#include "support/QueuedStop.h"
#include "support/RedirectRule.h"
#include "support/TaskSupport.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

#include <atomic>
#include <coroutine>

namespace {

using Kind = NetworkError::Kind;

// Resumes the awaiting coroutine once the reply has body bytes to read or has finished, whichever comes
// first; exactly once, because every connection is cut before resuming. A reply destroyed while awaited
// also wakes it (the caller then finds its QPointer null) instead of leaving the coroutine hanging.
class ReplyActivity
{
public:
    explicit ReplyActivity(QNetworkReply *reply) : m_reply(reply) {}

    bool await_ready() const { return m_reply->isFinished() || m_reply->bytesAvailable() > 0; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto wake = [this, handle] {
            QObject::disconnect(m_readyRead);
            QObject::disconnect(m_finished);
            QObject::disconnect(m_destroyed);
            handle.resume();
        };
        m_readyRead = QObject::connect(m_reply, &QIODevice::readyRead, m_reply, wake);
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, wake);
        m_destroyed = QObject::connect(m_reply, &QObject::destroyed, wake);
    }

    void await_resume() const noexcept {}

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_readyRead;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

Kind transportFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::UnknownNetworkError: // also what Qt reports when the proxy refuses the tunnel
        return Kind::CannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return Kind::ConnectionLost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::SecureConnectionFailed;
    case QNetworkReply::ProtocolUnknownError:
        return Kind::BadUrl;
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return Kind::BadServerResponse;
    case QNetworkReply::UnknownContentError:
        return Kind::CannotDecodeContent;
    default:
        return Kind::Other;
    }
}

// The transfer itself broke (connection, proxy connection, TLS): whatever status had arrived, the body is
// incomplete. Every other error Qt reports beside a status is only its own reading of that status (400 and
// 418 as an invalid operation, 407 as a proxy failure, a 3xx without Location as an unknown protocol), and
// the answer stands.
bool brokeInTransfer(QNetworkReply::NetworkError error)
{
    // Qt numbers the connection errors first, then the proxy's up to ProxyTimeoutError; 407 comes right after.
    const int code = int(error);
    return code <= QNetworkReply::ProxyTimeoutError || code == QNetworkReply::UnknownProxyError;
}

// Qt files a body it could not decode (a broken gzip stream, a wrong checksum) under UnknownContentError and
// keeps the status: the body it hands over is cut short or empty. Below 400 nothing else has that code; from 400
// on Qt also files the statuses it has no name for under it, and only its own text tells the two apart.
bool failedToDecode(const QNetworkReply *reply, const QVariant &status)
{
    if (reply->error() != QNetworkReply::UnknownContentError)
        return false;
    const QString decodingText = QCoreApplication::translate("QHttp", "Decompression failed: %1").arg(QString());
    return !status.isValid() || status.toInt() < 400 || reply->errorString().startsWith(decodingText);
}

// Qt is never asked to judge redirects itself: when it does, it drops the body of a redirect status without
// Location, which is an answer like any other.
bool asksToRedirect(const QNetworkReply *reply)
{
    return RedirectRule::asksToRedirect(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                        reply->rawHeader("Location"));
}

} // namespace

// What this session itself did to a transfer; Qt reports all of these (and its own time-out) as
// OperationCanceledError, so the session remembers which one it caused. The first cause sticks.
struct HttpsSession::Transfer
{
    enum class Cause { None, Cancelled, RedirectRefused, LimitReached };

    std::atomic<Cause> cause{Cause::None};

    void claim(Cause wanted)
    {
        Cause expected = Cause::None;
        cause.compare_exchange_strong(expected, wanted);
    }
};

std::shared_ptr<HttpsSession> HttpsSession::create(const SessionConfiguration &configuration)
{
    return std::shared_ptr<HttpsSession>(new HttpsSession(configuration));
}

HttpsSession::HttpsSession(const SessionConfiguration &configuration)
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
    // A fresh in-memory store per session; the manager owns it. No cache is installed and no slot answers
    // authenticationRequired, so nothing is cached and no credentials are ever offered.
    if (configuration.acceptsCookies)
        m_manager->setCookieJar(new QNetworkCookieJar);
    else
        m_manager->setCookieJar(nullptr);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setAutoDeleteReplies(false);
}

HttpsSession::~HttpsSession()
{
    // The last reference often goes away in a coroutine that a reply's finished() resumed, while Qt is still
    // inside that reply's abort() or time-out handling and has calls for it queued: destroying the manager (and
    // with it the reply) here crashed the window. The event loop destroys it once the current stack has unwound.
    m_manager.release()->deleteLater();
}

QList<QNetworkCookie> HttpsSession::cookiesFor(const QUrl &url) const
{
    const QNetworkCookieJar *jar = m_manager->cookieJar();
    return jar ? jar->cookiesForUrl(url) : QList<QNetworkCookie>{};
}

void HttpsSession::shutdown()
{
    const std::shared_ptr<HttpsSession> keepAlive = weak_from_this().lock();
    m_shutDown = true;
    // Aborting wakes the awaiting coroutines at once, and they remove themselves from m_inFlight.
    const auto inFlight = m_inFlight;
    for (auto it = inFlight.begin(); it != inFlight.end(); ++it) {
        it.value()->claim(Transfer::Cause::Cancelled);
        it.key()->abort();
    }
}

QCoro::Task<HttpsResponse> HttpsSession::send(HttpsRequest request, std::stop_token token, qint64 maxBodyBytes)
{
    const std::shared_ptr<HttpsSession> self = shared_from_this();
    TaskSupport::throwIfStopped(token);
    if (m_shutDown)
        throw NetworkError(Kind::Cancelled);
    if (!request.url.isValid() || request.url.isRelative() || request.url.host().isEmpty())
        throw NetworkError(Kind::BadUrl);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    // The byte limit counts decoded bytes. Qt's own check of a compressed body (past 10 MiB decoded at a ratio
    // above 40) would end a highly compressed answer as a decoding failure before the limit is reached.
    networkRequest.setDecompressedSafetyCheckThreshold(-1);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply *reply = request.body.isNull()
                               ? m_manager->sendCustomRequest(networkRequest, request.method)
                               : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    // Keeps at most this much unread in the reply, so a large body waits in the socket, not in memory.
    reply->setReadBufferSize(1 << 20);
    const QPointer<QNetworkReply> watched(reply);
    const auto transfer = std::make_shared<Transfer>();
    m_inFlight.insert(reply, transfer);

    // Runs on every way out: an unfinished transfer (a stop, the limit) is abandoned, the reply freed.
    const auto release = qScopeGuard([this, reply, watched] {
        m_inFlight.remove(reply);
        if (!watched)
            return;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    });

    // Refusing a redirect as soon as its headers are in: the body is not read and the target never contacted.
    // The abort is queued so that it does not run inside Qt's header handling.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer] {
        if (!asksToRedirect(reply))
            return;
        transfer->claim(Transfer::Cause::RedirectRefused);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });

    HttpsResponse response;
    {
        // Declared after the guard, so it is unregistered before the reply is freed.
        const QueuedStop onStop(token, reply, [reply, transfer] {
            transfer->claim(Transfer::Cause::Cancelled);
            reply->abort();
        });

        for (;;) {
            co_await ReplyActivity(reply);
            if (!watched)
                throw NetworkError(Kind::Cancelled);
            const qint64 available = reply->bytesAvailable();
            if (available > 0) {
                const qint64 room = maxBodyBytes - response.bodyBytes;
                // A compressed body is decoded as it is read, and Qt reports all of it available at once: ask for no
                // more than fits, and one byte to see the limit passed, so that decoding stops there too.
                const QByteArray chunk = reply->read(qMin(available, room + 1));
                if (failedToDecode(reply, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
                    break;
                if (chunk.size() > room) {
                    response.bodyBytes = maxBodyBytes + 1;
                    response.exceededLimit = true;
                    if (room > 0)
                        response.body.append(QByteArrayView(chunk).first(room));
                    transfer->claim(Transfer::Cause::LimitReached);
                    break;
                }
                response.bodyBytes += chunk.size();
                response.body.append(chunk);
                continue;
            }
            if (reply->isFinished())
                break;
        }
    }

    if (token.stop_requested())
        throw NetworkError(Kind::Cancelled);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    switch (transfer->cause.load()) {
    case Transfer::Cause::Cancelled:
    case Transfer::Cause::RedirectRefused:
        throw NetworkError(Kind::Cancelled);
    case Transfer::Cause::LimitReached:
        break;
    case Transfer::Cause::None: {
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::OperationCanceledError)
            throw NetworkError(Kind::TimedOut); // the only abort this session did not cause
        if (failedToDecode(reply, status))
            throw NetworkError(Kind::CannotDecodeContent);
        if (error != QNetworkReply::NoError && (!status.isValid() || brokeInTransfer(error)))
            throw NetworkError(transportFailure(error));
        break;
    }
    }

    if (status.isValid())
        response.statusCode = status.toInt();
    const auto headers = reply->rawHeaderPairs();
    for (const auto &[name, value] : headers)
        response.headers.append({name, value});
    co_return response;
}
