#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The HTTP CONNECT proxy of the local network, on a loopback port. It opens tunnels only to the "host:port" targets
// of its routing table, each to a port on 127.0.0.1; any other target is refused, so nothing leaves the machine.
// Every target asked for is recorded. Each direction can hold every piece it forwards for a delay before passing it
// on: a server that far away, without a limit on the rate. One thread per tunnel: tunnels are few and may be
// long-lived (the game transport stays open).
class LocalProxy
{
public:
    struct Delays
    {
        std::chrono::milliseconds toServer{0};
        std::chrono::milliseconds toClient{0};
    };

    explicit LocalProxy(QHash<QString, quint16> routes);
    LocalProxy(QHash<QString, quint16> routes, Delays delays);
    ~LocalProxy();
    LocalProxy(const LocalProxy &) = delete;
    LocalProxy &operator=(const LocalProxy &) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port) and returns the port; throws std::runtime_error when it
    // cannot.
    quint16 listen(quint16 port);
    void start();
    // Stops accepting, ends the open tunnels and waits for their threads.
    void stop();

    // Every CONNECT target asked for, as "host:port" in lower case, in order.
    QStringList targets() const;

private:
    struct Tunnel
    {
        int client = -1;
        int server = -1; // while connected; under m_mutex
        std::atomic<bool> done = false;
        std::thread thread;
    };

    void acceptLoop();
    void serve(Tunnel &tunnel);
    // Joins the threads of tunnels that have ended.
    void reapEnded();

    const QHash<QString, quint16> m_routes;
    const Delays m_delays;
    int m_listener = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::list<std::unique_ptr<Tunnel>> m_tunnels;
    QStringList m_targets;
};
