#pragma once

#include <QHash>
#include <QString>

#include <atomic>
#include <thread>

// A small HTTP CONNECT proxy on a loopback port. It opens tunnels only to the host names it knows
// ("host:443"), each to a local TLS server; any other destination is refused, so nothing leaves the machine.
class ConnectProxy
{
public:
    explicit ConnectProxy(QHash<QString, quint16> routes);
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy &) = delete;
    ConnectProxy &operator=(const ConnectProxy &) = delete;

    // Listens on 127.0.0.1:`port` (0 picks a free port) and returns the port; throws when it cannot.
    quint16 listen(quint16 port);
    void start();
    void stop();

private:
    void acceptLoop();
    static void serve(const QHash<QString, quint16> &routes, int client);

    QHash<QString, quint16> m_routes;
    int m_listener = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};
