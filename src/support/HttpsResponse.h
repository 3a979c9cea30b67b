#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

// What an HTTPS session read of an answer.
struct HttpsResponse
{
    // The HTTP status, absent when the answer was not an HTTP response.
    std::optional<int> statusCode;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The body as read (empty when it was streamed to a consumer). Never longer than the byte limit.
    QByteArray body;
    // Bytes of body that arrived, counting at most one byte past the limit.
    qint64 bodyBytes = 0;
    // More than the byte limit arrived: reading stopped there and the transfer was abandoned.
    bool exceededLimit = false;

    // The value of the first header of that name (case-insensitive), or a null array.
    QByteArray header(const QByteArray &name) const;
};
