#include "devenv/localnet/LocalProxy.h"

#include "devenv/localnet/Loopback.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t headerLimit = 8192;
constexpr int headerTimeoutMs = 10000;
constexpr size_t pieceSize = 256 * 1024;

void answer(int socket, const char *statusLine)
{
    const std::string text =
        std::string("HTTP/1.1 ") + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    Loopback::sendAll(socket, text.data(), text.size());
}

// Takes the next request head (up to the blank line) from pending, reading more from the socket as needed; what
// follows the head stays in pending.
bool readHead(int socket, std::string &pending, std::string &head)
{
    char chunk[1024];
    for (;;) {
        const size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = pending.substr(0, end);
            pending.erase(0, end + 4);
            return true;
        }
        if (pending.size() >= headerLimit)
            return false;
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, headerTimeoutMs) <= 0)
            return false;
        const ssize_t received = ::recv(socket, chunk, sizeof chunk, 0);
        if (received <= 0)
            return false;
        pending.append(chunk, size_t(received));
    }
}

const QByteArray realm = "morvane-test";
const QByteArray nonce = "5d0b1c3a9e7f";

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The name="value" and name=value pairs after a Digest scheme name.
QHash<QByteArray, QByteArray> digestParameters(const QByteArray &credentials)
{
    QHash<QByteArray, QByteArray> parameters;
    qsizetype at = credentials.indexOf(' ');
    while (at >= 0 && at < credentials.size()) {
        while (at < credentials.size() && (credentials[at] == ' ' || credentials[at] == ','))
            ++at;
        const qsizetype equals = credentials.indexOf('=', at);
        if (equals < 0)
            break;
        const QByteArray name = credentials.mid(at, equals - at).trimmed().toLower();
        qsizetype end;
        QByteArray value;
        if (credentials.mid(equals + 1, 1) == "\"") {
            end = credentials.indexOf('"', equals + 2);
            if (end < 0)
                break;
            value = credentials.mid(equals + 2, end - equals - 2);
            ++end;
        } else {
            end = credentials.indexOf(',', equals + 1);
            if (end < 0)
                end = credentials.size();
            value = credentials.mid(equals + 1, end - equals - 1).trimmed();
        }
        parameters.insert(name, value);
        at = end;
    }
    return parameters;
}

bool provesDigest(const QByteArray &authorization, const QByteArray &uri, const QString &userName,
                  const QString &password)
{
    const QHash<QByteArray, QByteArray> p = digestParameters(authorization);
    const QByteArray ha1 = md5Hex(userName.toUtf8() + ':' + realm + ':' + password.toUtf8());
    const QByteArray ha2 = md5Hex("CONNECT:" + uri);
    const QByteArray expected =
        md5Hex(ha1 + ':' + nonce + ':' + p.value("nc") + ':' + p.value("cnonce") + ':' + p.value("qop") + ':' + ha2);
    return p.value("username") == userName.toUtf8() && p.value("realm") == realm && p.value("nonce") == nonce &&
           p.value("uri") == uri && p.value("qop") == "auth" && p.value("response") == expected;
}

// Forwards what arrives on from to to, each piece delay after it arrived, until from ends its stream; then ends the
// stream on to. Reading never waits for the delayed writes, so the delay adds latency and takes no rate. False when
// the stream ended in an error rather than its end.
bool relayDelayed(int from, int to, std::chrono::milliseconds delay)
{
    if (delay.count() == 0) {
        // Nothing to hold back: forwarded as it arrives, on this thread, so that the relay takes as little of the
        // processors it shares with both ends as a network would.
        return Loopback::relay(from, to);
    }
    struct Piece
    {
        Clock::time_point due;
        QByteArray bytes; // empty: the end of the stream
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Piece> pieces;
    bool open = true;
    std::thread writer([&] {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex);
                arrived.wait(lock, [&] { return !pieces.empty(); });
                piece = std::move(pieces.front());
                pieces.pop_front();
            }
            std::this_thread::sleep_until(piece.due);
            if (piece.bytes.isEmpty())
                break;
            open = open && Loopback::sendAll(to, piece.bytes.constData(), size_t(piece.bytes.size()));
        }
        ::shutdown(to, SHUT_WR);
    });
    QByteArray buffer(qsizetype(pieceSize), Qt::Uninitialized);
    ssize_t received = 0;
    for (;;) {
        received = ::recv(from, buffer.data(), pieceSize, 0);
        Piece piece{Clock::now() + delay, received > 0 ? buffer.left(received) : QByteArray()};
        {
            const std::lock_guard lock(mutex);
            pieces.push_back(std::move(piece));
        }
        arrived.notify_one();
        if (received <= 0)
            break;
    }
    writer.join();
    return received == 0 && open;
}

} // namespace

LocalProxy::LocalProxy(QHash<QString, quint16> routes) : LocalProxy(std::move(routes), Delays()) {}

LocalProxy::LocalProxy(QHash<QString, quint16> routes, Delays delays) : m_delays(delays), m_routes(std::move(routes)) {}

LocalProxy::~LocalProxy()
{
    stop();
}

quint16 LocalProxy::listen(quint16 port)
{
    m_listener = Loopback::listenOn(port);
    if (m_listener < 0) {
        throw std::runtime_error(std::string("proxy: cannot listen on 127.0.0.1:") + std::to_string(port) + ": " +
                                 std::strerror(errno));
    }
    m_port = Loopback::portOf(m_listener);
    return m_port;
}

void LocalProxy::start()
{
    m_acceptor = std::thread([this] { acceptLoop(); });
}

void LocalProxy::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping.exchange(true))
            return;
    }
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR); // wakes the thread waiting in accept()
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listener >= 0)
        ::close(m_listener);
    std::list<std::unique_ptr<Tunnel>> tunnels;
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &tunnel : m_tunnels) {
            ::shutdown(tunnel->client, SHUT_RDWR);
            if (tunnel->server >= 0)
                ::shutdown(tunnel->server, SHUT_RDWR);
        }
        tunnels.swap(m_tunnels);
    }
    for (const auto &tunnel : tunnels)
        tunnel->thread.join();
}

void LocalProxy::route(const QString &host, quint16 port, quint16 localPort)
{
    const std::lock_guard lock(m_mutex);
    m_routes.insert(host.toLower() + QLatin1Char(':') + QString::number(port), localPort);
}

void LocalProxy::setRefusal(const QByteArray &statusLine)
{
    const std::lock_guard lock(m_mutex);
    m_refusal = statusLine;
}

QStringList LocalProxy::targets() const
{
    const std::lock_guard lock(m_mutex);
    return m_targets;
}

void LocalProxy::clearTargets()
{
    const std::lock_guard lock(m_mutex);
    m_targets.clear();
    m_schemes.clear();
}

void LocalProxy::requireDigest(const QString &userName, const QString &password)
{
    const std::lock_guard lock(m_mutex);
    m_userName = userName;
    m_password = password;
}

QStringList LocalProxy::schemes() const
{
    const std::lock_guard lock(m_mutex);
    return m_schemes;
}

bool LocalProxy::authorised(const std::string &head, const std::string &uri)
{
    if (m_userName.isEmpty())
        return true;
    const QByteArray authorization = headerValue(QByteArray::fromStdString(head), "Proxy-Authorization");
    m_schemes.append(QString::fromLatin1(authorization.left(authorization.indexOf(' '))));
    return authorization.startsWith("Digest ") &&
           provesDigest(authorization, QByteArray::fromStdString(uri), m_userName, m_password);
}

void LocalProxy::acceptLoop()
{
    while (!m_stopping) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        reapEnded();
        const std::lock_guard lock(m_mutex);
        auto tunnel = std::make_unique<Tunnel>();
        tunnel->client = client;
        Tunnel *started = tunnel.get();
        tunnel->thread = std::thread([this, started] {
            serve(*started);
            ::close(started->client);
            started->done = true;
        });
        m_tunnels.push_back(std::move(tunnel));
    }
}

void LocalProxy::reapEnded()
{
    const std::lock_guard lock(m_mutex);
    for (auto tunnel = m_tunnels.begin(); tunnel != m_tunnels.end();) {
        if ((*tunnel)->done) {
            (*tunnel)->thread.join();
            tunnel = m_tunnels.erase(tunnel);
        } else {
            ++tunnel;
        }
    }
}

void LocalProxy::serve(Tunnel &tunnel)
{
    const int client = tunnel.client;
    std::string pending;
    QString target;
    // A refused authentication keeps the connection open for the next attempt.
    for (;;) {
        std::string head;
        if (!readHead(client, pending, head)) {
            answer(client, "400 Bad Request");
            return;
        }
        const std::string requestLine = head.substr(0, head.find("\r\n"));
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        if (firstSpace == std::string::npos || secondSpace == std::string::npos) {
            answer(client, "400 Bad Request");
            return;
        }
        if (requestLine.compare(0, firstSpace, "CONNECT") != 0) {
            answer(client, "405 Method Not Allowed");
            return;
        }
        const std::string uri = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        bool passed = false;
        {
            const std::lock_guard lock(m_mutex);
            passed = authorised(head, uri);
        }
        if (passed) {
            target = QString::fromStdString(uri).toLower();
            break;
        }
        const QByteArray challenge =
            "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Digest realm=\"" + realm +
            "\", nonce=\"" + nonce + "\", qop=\"auth\", algorithm=MD5\r\nContent-Length: 0\r\n\r\n";
        if (!Loopback::sendAll(client, challenge.constData(), size_t(challenge.size())))
            return;
    }
    quint16 localPort = 0;
    QByteArray refusal;
    {
        const std::lock_guard lock(m_mutex);
        m_targets.append(target);
        localPort = m_routes.value(target);
        refusal = m_refusal;
    }
    if (localPort == 0) {
        answer(client, refusal.constData());
        return;
    }
    const int server = Loopback::connectTo(localPort);
    if (server < 0) {
        answer(client, "502 Bad Gateway");
        return;
    }
    {
        // A stop that has already ended the other tunnels must not miss this one.
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(server);
            return;
        }
        tunnel.server = server;
    }
    // Every piece goes out when it is due, not when the previous one has been acknowledged.
    const int noDelay = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // The CONNECT exchange is a round trip over the same distance.
    std::this_thread::sleep_for(m_delays.toServer + m_delays.toClient);
    const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (Loopback::sendAll(client, established, sizeof established - 1) &&
        Loopback::sendAll(server, pending.data(), pending.size())) {
        // A side that fails (a reset) ends the whole tunnel at once; a side that ends its stream has the end passed
        // on, so a server that closes its connection is seen as closed by the client.
        const auto endBoth = [client, server] {
            ::shutdown(client, SHUT_RDWR);
            ::shutdown(server, SHUT_RDWR);
        };
        std::thread upstream([&] {
            if (!relayDelayed(client, server, m_delays.toServer))
                endBoth();
        });
        if (!relayDelayed(server, client, m_delays.toClient))
            endBoth();
        upstream.join();
    }
    {
        const std::lock_guard lock(m_mutex);
        tunnel.server = -1;
    }
    ::close(server);
}
