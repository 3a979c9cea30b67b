#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A small HTTP CONNECT proxy on 127.0.0.1 (random port). A tunnel to "host:port" is opened only when a route
// for exactly that pair was added, and always to a port on 127.0.0.1; any other target is answered with 502
// and closed, so nothing leaves the machine. Every CONNECT target asked for is recorded.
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
    void clearTargets() { m_targets.clear(); }

private:
    void accept();
    void readRequest(QTcpSocket *client);
    static void forward(QTcpSocket *from, QTcpSocket *to);

    QTcpServer *m_server;
    QHash<QString, quint16> m_routes;
    QStringList m_targets;
};
