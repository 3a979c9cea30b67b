#include "ConnectProxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Bytes one side may have queued before the proxy stops reading from the other, so that a large body
// waits in the sockets rather than in the proxy.
constexpr qint64 queueLimit = 512 * 1024;

} // namespace

ConnectProxy::ConnectProxy(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &ConnectProxy::accept);
    m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ConnectProxy::port() const
{
    return m_server->serverPort();
}

void ConnectProxy::route(const QString &host, quint16 port, quint16 localPort)
{
    m_routes.insert(host.toLower() + QLatin1Char(':') + QString::number(port), localPort);
}

void ConnectProxy::accept()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        connect(client, &QIODevice::readyRead, this, [this, client] { readRequest(client); });
        connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
    }
}

void ConnectProxy::readRequest(QTcpSocket *client)
{
    const QByteArray head = client->peek(16 * 1024);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    client->read(end + 4);
    disconnect(client, &QIODevice::readyRead, this, nullptr);

    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString target = QString::fromLatin1(requestLine.value(1)).toLower();
    if (requestLine.value(0) != "CONNECT") {
        client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    m_targets.append(target);
    if (!m_routes.contains(target)) {
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    auto *upstream = new QTcpSocket(client);
    client->setReadBufferSize(queueLimit);
    upstream->setReadBufferSize(queueLimit);
    const QPointer<QTcpSocket> guardedClient(client);
    connect(upstream, &QAbstractSocket::connected, client, [client, upstream] {
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        connect(client, &QIODevice::readyRead, upstream, [client, upstream] { forward(client, upstream); });
        connect(upstream, &QIODevice::readyRead, client, [client, upstream] { forward(upstream, client); });
        connect(client, &QIODevice::bytesWritten, upstream, [client, upstream] { forward(upstream, client); });
        connect(upstream, &QIODevice::bytesWritten, client, [client, upstream] { forward(client, upstream); });
        forward(client, upstream);
    });
    connect(upstream, &QAbstractSocket::disconnected, client, [client, upstream] {
        forward(upstream, client);
        client->disconnectFromHost();
    });
    connect(upstream, &QAbstractSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
    connect(client, &QAbstractSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(QHostAddress::LocalHost, m_routes.value(target));
}

void ConnectProxy::forward(QTcpSocket *from, QTcpSocket *to)
{
    if (to->state() != QAbstractSocket::ConnectedState)
        return;
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < queueLimit)
        to->write(from->read(qMin<qint64>(from->bytesAvailable(), 64 * 1024)));
}
