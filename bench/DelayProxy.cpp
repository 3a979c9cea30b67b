#include "DelayProxy.h"

#include "Loopback.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t pieceSize = 256 * 1024;

// Forwards what arrives on from to to, each piece delay after it arrived, until from ends its stream; then ends
// the stream on to. Reading never waits for the delayed writes, so the delay adds latency and takes no rate.
void relayDelayed(int from, int to, std::chrono::milliseconds delay)
{
    if (delay.count() == 0) {
        // Nothing to hold back: forwarded as it arrives, on this thread, so that the relay takes as little of the
        // processors it shares with both ends as a network would.
        Loopback::relay(from, to);
        return;
    }
    struct Piece
    {
        Clock::time_point due;
        QByteArray bytes; // empty: the end of the stream
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Piece> pieces;
    std::thread writer([&] {
        bool open = true;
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
    for (;;) {
        const ssize_t received = ::recv(from, buffer.data(), pieceSize, 0);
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
}

} // namespace

DelayProxy::DelayProxy(quint16 targetPort, std::chrono::milliseconds delay) : m_targetPort(targetPort), m_delay(delay)
{
    m_listener = Loopback::listenOnFreePort(m_port);
    if (m_listener < 0) {
        m_port = 0;
        return;
    }
    m_acceptor = std::thread([this] { serve(); });
}

DelayProxy::~DelayProxy()
{
    m_stopping = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR); // wakes the thread waiting in accept()
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listener >= 0)
        ::close(m_listener);
    // Each tunnel ends when its client closes its side.
    for (std::thread &tunnel : m_tunnels)
        tunnel.join();
}

void DelayProxy::serve()
{
    while (!m_stopping) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const std::lock_guard lock(m_mutex);
        m_tunnels.emplace_back([this, client] {
            tunnel(client);
            ::close(client);
        });
    }
}

void DelayProxy::tunnel(int client)
{
    const int server = Loopback::openTunnel(client, m_targetPort);
    if (server < 0)
        return;
    // Every piece goes out when it is due, not when the previous one has been acknowledged.
    const int noDelay = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // The CONNECT exchange is a round trip over the same distance.
    std::this_thread::sleep_for(2 * m_delay);
    if (Loopback::confirmTunnel(client)) {
        std::thread upstream([this, client, server] { relayDelayed(client, server, m_delay); });
        relayDelayed(server, client, m_delay);
        upstream.join();
    }
    ::close(server);
}
