#pragma once

#include "support/HttpsRequest.h"
#include "support/HttpsResponse.h"
#include "support/SessionConfiguration.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QNetworkCookie>

#include <memory>
#include <stop_token>

class QNetworkAccessManager;
class QNetworkReply;

// An HTTPS session: one QNetworkAccessManager with its own cookie store, used from the thread that
// created it. Every redirect is refused: the request ends with NetworkError(Kind::Cancelled) and the
// target is never contacted. Responses are never taken from or stored in a cache.
//
// A session is shared (std::shared_ptr): each request keeps it alive until the request's coroutine has
// finished, because a reply whose manager dies would never wake the coroutine that awaits it.
//
// Failures are thrown as NetworkError. An HTTP answer of any status is a result, not a failure.
class HttpsSession : public std::enable_shared_from_this<HttpsSession>
{
public:
    static std::shared_ptr<HttpsSession> create(const SessionConfiguration &configuration);
    ~HttpsSession();

    HttpsSession(const HttpsSession &) = delete;
    HttpsSession &operator=(const HttpsSession &) = delete;

    // Sends the request and reads the body into the response as it arrives. When more than maxBodyBytes
    // arrive, reading stops, the transfer is abandoned and the response says exceededLimit.
    QCoro::Task<HttpsResponse> send(HttpsRequest request, std::stop_token token, qint64 maxBodyBytes);

    // The cookies of the session's store that a request to url would carry.
    QList<QNetworkCookie> cookiesFor(const QUrl &url) const;

    // Cancels every request in flight (each ends with NetworkError(Kind::Cancelled)) and refuses new ones
    // the same way.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

private:
    explicit HttpsSession(const SessionConfiguration &configuration);

    struct Transfer;

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QHash<QNetworkReply *, std::shared_ptr<Transfer>> m_inFlight;
    bool m_shutDown = false;
};
