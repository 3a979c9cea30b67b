#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The HTTP CONNECT proxy of the local network, on a loopback port. It opens tunnels only to the "host:port" targets
// of its routing table, each to a port on 127.0.0.1; any other target is refused, so nothing leaves the machine.
// Every target asked for is recorded. Each direction can hold every piece it forwards for a delay before passing it
// on: a server that far away, without a limit on the rate. It can be told to ask for Digest authentication
// (requireDigest). One thread per tunnel: tunnels are few and may be long-lived (the game transport stays open).
// All functions may be called from any thread.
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

    // The port listened on; 0 before listen().
    quint16 port() const { return m_port; }

    // Tunnels to "host:port" go to 127.0.0.1:localPort from now on.
    void route(const QString &host, quint16 port, quint16 localPort);
    // The status line of the answer to a target without a route ("403 Forbidden" unless told otherwise).
    void setRefusal(const QByteArray &statusLine);

    // Every CONNECT target asked for, as "host:port" in lower case, in order.
    QStringList targets() const;
    // Forgets the targets and the schemes recorded.
    void clearTargets();

    // From now on a tunnel is opened only for a CONNECT that proves these credentials with HTTP Digest (MD5, qop
    // "auth"); any other CONNECT is answered with 407 and a Digest challenge, on a connection kept open for the next
    // attempt. An empty user name lifts the requirement.
    void requireDigest(const QString &userName, const QString &password);
    // While Digest is required: the authentication scheme of every CONNECT, in order ("Digest", "Basic", ...; empty
    // when none was sent).
    QStringList schemes() const;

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

    // Whether the CONNECT of head (to uri) meets the authentication asked for; records its scheme. Under m_mutex.
    bool authorised(const std::string &head, const std::string &uri);

    const Delays m_delays;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::list<std::unique_ptr<Tunnel>> m_tunnels;
    // Under m_mutex:
    QHash<QString, quint16> m_routes;
    QByteArray m_refusal = "403 Forbidden";
    QStringList m_targets;
    QString m_userName;
    QString m_password;
    QStringList m_schemes;
};
