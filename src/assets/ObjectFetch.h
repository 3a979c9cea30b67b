#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

class QIODevice;

// One GET of an https object over a single QSslSocket on the calling thread, the body written into an open file.
//
// Why not QNetworkAccessManager: measured on a 1 GiB object, Qt's HTTP thread alone spent as much processor time
// as curl's whole fetch, and every ~53 KiB that arrived crossed threads three times. One socket read on the
// synchronisation pass's own thread, written to disk in large blocks, removes those hops and keeps up with curl.
//
// Like every request of the launcher it follows the system proxy (a CONNECT tunnel through an HTTP proxy), verifies
// the peer against the default TLS configuration, and never follows a redirect. The request carries only Host and
// Connection: close; nothing of the player's travels to the content host.
class ObjectFetch
{
public:
    // grown, when set, is told the file's size after every write.
    ObjectFetch(QUrl url, std::chrono::milliseconds timeout, qint64 maximumLength, QIODevice &file,
                std::function<void(qint64 size)> grown = {});
    ~ObjectFetch();

    ObjectFetch(const ObjectFetch &) = delete;
    ObjectFetch &operator=(const ObjectFetch &) = delete;

    // Fetches the body into the file; await it once, on the thread that created the fetch. Throws NetworkError:
    // Cancelled (a stop request, or a redirect, whose target is never contacted), TimedOut (no byte moved for the
    // time-out), CannotConnectToHost, SecureConnectionFailed, ConnectionLost (closed before the whole body),
    // BadServerResponse (any status but 200, or an answer that is not HTTP/1.x), CannotDecodeContent (a body longer
    // than maximumLength, or a transfer coding other than chunked); FileWriteError when a write fails.
    QCoro::Task<void> run(std::stop_token token);

private:
    enum class Phase { Connecting, Head, Body, Done };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    class Completion;

    void start();
    void sendRequest();
    void readable(bool drain);
    void closed();
    void socketError(QAbstractSocket::SocketError error);
    void idleCheck();

    bool readHead();
    void consumeBody(QByteArrayView data);
    void consumeChunked(QByteArrayView data);
    void writeBody(QByteArrayView data);
    bool takeLine(QByteArrayView &data);

    void fail(std::exception_ptr failure);
    void succeed();
    void finish();

    QUrl m_url;
    std::chrono::milliseconds m_timeout;
    qint64 m_maximumLength;
    QIODevice &m_file;
    std::function<void(qint64 size)> m_grown;

    QSslSocket m_socket;
    QTimer m_idle;  // fires the inactivity check
    QTimer m_flush; // writes a short piece that has waited in the socket's buffer
    QElapsedTimer m_lastActivity;

    Phase m_phase = Phase::Connecting;
    QByteArray m_head;
    qint64 m_contentLength = -1; // -1: until the connection closes (or chunked)
    bool m_chunked = false;
    Chunk m_chunk = Chunk::Size;
    qint64 m_chunkLeft = 0;
    QByteArray m_line;
    std::unique_ptr<char[]> m_body; // the body's bytes between the socket and the file
    qint64 m_written = 0;

    std::exception_ptr m_failure;
    std::coroutine_handle<> m_waiting;
};
