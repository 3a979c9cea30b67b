#include "ObjectFetch.h"

#include "FileWriteError.h"
#include "NetworkError.h"
#include "QueuedStop.h"

#include <QIODevice>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>

#include <algorithm>
#include <utility>

namespace {

using Kind = NetworkError::Kind;

// The body goes to the file in pieces at least this large (or whatever is left); a shorter piece waits at most
// flushDelay, so the file still grows while the server is slow.
constexpr qint64 writeBlock = 512 * 1024;
constexpr std::chrono::milliseconds flushDelay(20);
// Decrypted bytes the socket keeps unread; beyond it the data waits in the kernel, not in memory.
constexpr qint64 readBuffer = 2 * 1024 * 1024;
// The status line and headers of an object answer are short; a longer head is not an answer we can use.
constexpr qsizetype maximumHead = 64 * 1024;
constexpr qsizetype maximumLine = 4096;

std::exception_ptr networkFailure(Kind kind)
{
    return std::make_exception_ptr(NetworkError(kind));
}

} // namespace

// Resumes run() once the fetch has finished. The resumption is always queued, never made inside one of the
// socket's signals, so the awaiting code may destroy the fetch (and its socket) as soon as it runs.
class ObjectFetch::Completion
{
public:
    explicit Completion(ObjectFetch &fetch) : m_fetch(fetch) {}

    bool await_ready() const noexcept { return m_fetch.m_phase == Phase::Done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_fetch.m_waiting = handle; }
    void await_resume() const noexcept {}

private:
    ObjectFetch &m_fetch;
};

ObjectFetch::ObjectFetch(QUrl url, std::chrono::milliseconds timeout, qint64 maximumLength, QIODevice &file,
                         std::function<void(qint64 size)> grown)
    : m_url(std::move(url)), m_timeout(timeout), m_maximumLength(maximumLength), m_file(file), m_grown(std::move(grown))
{
    m_idle.setSingleShot(true);
    m_flush.setSingleShot(true);
    m_flush.setInterval(flushDelay);
    QObject::connect(&m_idle, &QTimer::timeout, &m_socket, [this] { idleCheck(); });
    QObject::connect(&m_flush, &QTimer::timeout, &m_socket, [this] { readable(true); });
    QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket, [this] { sendRequest(); });
    QObject::connect(&m_socket, &QIODevice::readyRead, &m_socket, [this] { readable(false); });
    QObject::connect(&m_socket, &QIODevice::bytesWritten, &m_socket, [this] { m_lastActivity.start(); });
    QObject::connect(&m_socket, &QAbstractSocket::disconnected, &m_socket, [this] { closed(); });
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError error) { socketError(error); });
}

ObjectFetch::~ObjectFetch() = default;

QCoro::Task<void> ObjectFetch::run(std::stop_token token)
{
    if (token.stop_requested())
        throw NetworkError(Kind::Cancelled);
    {
        const QueuedStop onStop(token, &m_socket, [this] { fail(networkFailure(Kind::Cancelled)); });
        start();
        co_await Completion(*this);
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void ObjectFetch::start()
{
    if (!m_url.isValid() || m_url.scheme() != QLatin1String("https") || m_url.host().isEmpty()) {
        fail(networkFailure(Kind::BadURL));
        return;
    }
    // The system proxy, as every other request of the launcher uses it: an HTTP proxy is asked for a CONNECT
    // tunnel (QSslSocket does that itself); anything else it cannot tunnel through means a direct connection.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(m_url));
    const QNetworkProxy proxy = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
    const bool tunnel = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy;
    m_socket.setProxy(tunnel ? proxy : QNetworkProxy(QNetworkProxy::NoProxy));

    m_socket.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    m_socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket.setReadBufferSize(readBuffer);
    m_lastActivity.start();
    m_idle.start(m_timeout);
    // The host name is both the TLS server name and the name the certificate must carry.
    m_socket.connectToHostEncrypted(m_url.host(QUrl::FullyEncoded), quint16(m_url.port(443)));
}

void ObjectFetch::sendRequest()
{
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Head;
    m_lastActivity.start();
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty() || target.front() != '/')
        target.prepend('/');
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (m_url.port(443) != 443)
        host += ':' + QByteArray::number(m_url.port());
    m_socket.write("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
}

void ObjectFetch::readable(bool drain)
{
    if (m_phase == Phase::Connecting || m_phase == Phase::Done)
        return;
    m_lastActivity.start();
    if (m_phase == Phase::Head) {
        if (!readHead())
            return;
    }
    for (;;) {
        if (m_phase != Phase::Body)
            return;
        const qint64 available = m_socket.bytesAvailable();
        if (available <= 0)
            return;
        qint64 wanted = available;
        if (!m_chunked && m_contentLength >= 0)
            wanted = std::min(wanted, m_contentLength - m_written);
        // Few bytes are left in the socket until more arrive: one large write instead of many small ones.
        const bool rest = !m_chunked && m_contentLength >= 0 && wanted == m_contentLength - m_written;
        if (!drain && wanted < writeBlock && !rest) {
            if (!m_flush.isActive())
                m_flush.start();
            return;
        }
        // Into one buffer kept for the whole fetch: a fresh allocation per read would fault in new pages each time.
        if (!m_body)
            m_body = std::make_unique_for_overwrite<char[]>(size_t(readBuffer));
        const qint64 received = m_socket.read(m_body.get(), std::min(wanted, readBuffer));
        if (received <= 0)
            return;
        consumeBody(QByteArrayView(m_body.get(), received));
    }
}

// Reads the status line and headers; true once the body may be read.
bool ObjectFetch::readHead()
{
    for (;;) {
        const qint64 room = maximumHead + 1 - m_head.size();
        m_head += m_socket.read(std::min(m_socket.bytesAvailable(), room));
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > maximumHead)
                fail(networkFailure(Kind::BadServerResponse));
            return false;
        }
        const QByteArray head = m_head.left(end);
        const QByteArray rest = m_head.mid(end + 4);
        m_head.clear();

        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.front().trimmed().split(' ');
        bool numeric = false;
        const int code = status.size() >= 2 ? status.at(1).toInt(&numeric) : 0;
        if (!status.front().startsWith("HTTP/1.") || !numeric || status.at(1).size() != 3) {
            fail(networkFailure(Kind::BadServerResponse));
            return false;
        }
        if (code >= 100 && code < 200) {
            // An interim answer; the real one follows.
            m_head = rest;
            continue;
        }
        // A redirect is refused, its target never contacted; any other answer but 200 is not the object.
        if (code != 200) {
            fail(networkFailure(code >= 300 && code < 400 ? Kind::Cancelled : Kind::BadServerResponse));
            return false;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                fail(networkFailure(Kind::BadServerResponse));
                return false;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding") {
                if (value.toLower() != "chunked") {
                    fail(networkFailure(Kind::CannotDecodeContent));
                    return false;
                }
                m_chunked = true;
            } else if (name == "content-length") {
                bool valid = false;
                const qint64 length = value.toLongLong(&valid);
                if (!valid || length < 0 || (m_contentLength >= 0 && length != m_contentLength)) {
                    fail(networkFailure(Kind::BadServerResponse));
                    return false;
                }
                m_contentLength = length;
            }
        }
        // A body longer than the entry can never verify; reading it would only fill the disk.
        if (!m_chunked && m_contentLength > m_maximumLength) {
            fail(networkFailure(Kind::CannotDecodeContent));
            return false;
        }
        m_phase = Phase::Body;
        if (!rest.isEmpty())
            consumeBody(QByteArrayView(rest));
        if (m_phase == Phase::Body && !m_chunked && m_contentLength == m_written)
            succeed();
        return m_phase == Phase::Body;
    }
}

void ObjectFetch::consumeBody(QByteArrayView data)
{
    if (m_chunked) {
        consumeChunked(data);
        return;
    }
    if (m_contentLength >= 0)
        data = data.first(std::min(data.size(), m_contentLength - m_written));
    writeBody(data);
    if (m_phase == Phase::Body && m_contentLength >= 0 && m_written == m_contentLength)
        succeed();
}

void ObjectFetch::consumeChunked(QByteArrayView data)
{
    while (m_phase == Phase::Body && !data.isEmpty()) {
        switch (m_chunk) {
        case Chunk::Size: {
            if (!takeLine(data))
                return;
            QByteArray size = std::exchange(m_line, {});
            const qsizetype extension = size.indexOf(';');
            if (extension >= 0)
                size.truncate(extension);
            bool valid = false;
            m_chunkLeft = size.trimmed().toLongLong(&valid, 16);
            if (!valid || m_chunkLeft < 0) {
                fail(networkFailure(Kind::BadServerResponse));
                return;
            }
            m_chunk = m_chunkLeft == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            const qsizetype piece = qsizetype(std::min<qint64>(m_chunkLeft, data.size()));
            writeBody(data.first(piece));
            data = data.sliced(piece);
            m_chunkLeft -= piece;
            if (m_chunkLeft == 0)
                m_chunk = Chunk::DataEnd;
            break;
        }
        case Chunk::DataEnd:
            if (!takeLine(data))
                return;
            if (!std::exchange(m_line, {}).isEmpty()) {
                fail(networkFailure(Kind::BadServerResponse));
                return;
            }
            m_chunk = Chunk::Size;
            break;
        case Chunk::Trailer:
            if (!takeLine(data))
                return;
            if (std::exchange(m_line, {}).isEmpty())
                succeed();
            break;
        }
    }
}

// Gathers one line of the chunked framing into m_line (without its line end); true when it is complete, and the
// caller then takes it out of m_line.
bool ObjectFetch::takeLine(QByteArrayView &data)
{
    const qsizetype end = data.indexOf('\n');
    const QByteArrayView piece = end < 0 ? data : data.first(end + 1);
    m_line += piece;
    data = data.sliced(piece.size());
    if (m_line.size() > maximumLine) {
        fail(networkFailure(Kind::BadServerResponse));
        return false;
    }
    if (end < 0)
        return false;
    m_line.chop(m_line.endsWith("\r\n") ? 2 : 1);
    return true;
}

void ObjectFetch::writeBody(QByteArrayView data)
{
    if (data.isEmpty())
        return;
    if (data.size() > m_maximumLength - m_written) {
        fail(networkFailure(Kind::CannotDecodeContent));
        return;
    }
    if (m_file.write(data.data(), data.size()) != data.size()) {
        fail(std::make_exception_ptr(FileWriteError(m_file.objectName())));
        return;
    }
    m_written += data.size();
    if (m_grown)
        m_grown(m_written);
}

void ObjectFetch::closed()
{
    if (m_phase == Phase::Done)
        return;
    // What arrived before the close is still in the socket's buffer.
    readable(true);
    if (m_phase == Phase::Done)
        return;
    if (m_phase == Phase::Connecting) {
        fail(networkFailure(Kind::CannotConnectToHost));
        return;
    }
    // Without a length or chunked framing the body ends with the connection; otherwise the close came too soon.
    if (m_phase == Phase::Body && !m_chunked && m_contentLength < 0)
        succeed();
    else
        fail(networkFailure(Kind::ConnectionLost));
}

void ObjectFetch::socketError(QAbstractSocket::SocketError error)
{
    if (m_phase == Phase::Done)
        return;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // disconnected follows, once the bytes that came before the close can be read.
        return;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        fail(networkFailure(Kind::TimedOut));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(networkFailure(Kind::SecureConnectionFailed));
        return;
    default:
        fail(networkFailure(m_phase == Phase::Connecting ? Kind::CannotConnectToHost : Kind::ConnectionLost));
        return;
    }
}

// Checking the last activity when the timer fires, instead of restarting the timer on every arrival, keeps timer
// bookkeeping out of the read path.
void ObjectFetch::idleCheck()
{
    if (m_phase == Phase::Done)
        return;
    const auto idle = std::chrono::milliseconds(m_lastActivity.elapsed());
    if (idle >= m_timeout)
        fail(networkFailure(Kind::TimedOut));
    else
        m_idle.start(m_timeout - idle);
}

void ObjectFetch::fail(std::exception_ptr failure)
{
    if (m_phase == Phase::Done)
        return;
    m_failure = std::move(failure);
    finish();
}

void ObjectFetch::succeed()
{
    finish();
}

// The first outcome sticks; later signals of the closing socket find the fetch done and change nothing.
void ObjectFetch::finish()
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    m_idle.stop();
    m_flush.stop();
    m_socket.abort();
    QMetaObject::invokeMethod(
        &m_socket,
        [this] {
            if (const auto waiting = std::exchange(m_waiting, {}))
                waiting.resume();
        },
        Qt::QueuedConnection);
}
