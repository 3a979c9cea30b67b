#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A small HTTP CONNECT proxy on 127.0.0.1 (random port). A tunnel to "host:port" is opened only when a route
// for exactly that pair was added, and always to a port on 127.0.0.1; any other target is answered with 502
// and closed, so nothing leaves the machine. Every CONNECT target asked for is recorded. It can be told to ask for
// Digest authentication (requireDigest).
class ConnectProxy : public QObject
{
    Q_OBJECT

public:
    explicit ConnectProxy(QObject *parent = nullptr);

    quint16 port() const;

    // Tunnels to "host:port" go to 127.0.0.1:localPort.
    void route(const QString &host, quint16 port, quint16 localPort);

    // Every CONNECT target asked for, as "host:port", in order.
    const QStringList &targets() const { return m_targets; }
    // Forgets the targets and the schemes recorded.
    void clearTargets()
    {
        m_targets.clear();
        m_schemes.clear();
    }

    // From now on a tunnel is opened only for a CONNECT that proves these credentials with HTTP Digest (MD5,
    // qop "auth"); any other CONNECT is answered with 407 and a Digest challenge, on a connection kept open for
    // the next attempt. An empty user name lifts the requirement.
    void requireDigest(const QString &userName, const QString &password);
    // While Digest is required: the authentication scheme of every CONNECT, in order ("Digest", "Basic", ...;
    // empty when none was sent).
    const QStringList &schemes() const { return m_schemes; }

private:
    void accept();
    void readRequest(QTcpSocket *client);
    static void forward(QTcpSocket *from, QTcpSocket *to);

    QTcpServer *m_server;
    bool provesDigest(const QByteArray &authorization, const QByteArray &uri) const;

    QHash<QString, quint16> m_routes;
    QStringList m_targets;
    QString m_userName;
    QString m_password;
    QStringList m_schemes;
};
