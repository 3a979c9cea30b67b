#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

// One request of an HTTPS session.
struct HttpsRequest
{
    QUrl url;
    QByteArray method = "GET";
    // Sent in this order; names as written.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Sent when not null (an empty but non-null array is an empty body).
    QByteArray body;
    // Inactivity time-out: the request fails with NetworkError(Kind::TimedOut) when no byte moves for this
    // long.
    std::chrono::milliseconds timeout = std::chrono::seconds(20);
};
