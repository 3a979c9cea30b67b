/*
 * Takes each client connection through two phases: readRequest handles request heads until one is
 * refused for good or gets a tunnel, then forward copies bytes both ways between the client and an
 * upstream socket on localhost. Everything is driven by socket signals, so the owning thread must
 * run an event loop. Routes, credentials and the recorded targets and schemes are shared by all
 * connections. Changing routes or credentials affects requests read afterwards, not tunnels
 * already open.
 */
#include "ConnectProxy.h"

#include <QCryptographicHash>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Bytes one side may have queued before the proxy stops reading from the other, so that a large body
// waits in the sockets rather than in the proxy.
constexpr qint64 queueLimit = 512 * 1024;

// Realm and nonce go into the challenge and again into the hash expected back, so both places must
// use the same values.
const QByteArray realm = "morvane-test";
const QByteArray nonce = "5d0b1c3a9e7f";

// The lower-case hex text matters, not just the hash: Digest feeds these characters into the next
// hash.
QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// The first matching line wins, and an absent header gives a null array. Splitting at '\n' leaves
// a '\r' on each line, which trimmed() removes.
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
    // Starts at the space after the scheme. For "Digest qop=auth, nc=00000001" that is index 6;
    // the name is read from 7, the value runs from 11 up to the comma at 15, and the next round
    // skips to 17. Without a space the result is empty.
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
        // A quoted value ends at the next quote, so commas inside it are kept: username="a,b"
        // gives a,b.
        if (credentials.mid(equals + 1, 1) == "\"") {
            end = credentials.indexOf('"', equals + 2);
            if (end < 0)
                break;
            value = credentials.mid(equals + 2, end - equals - 2);
            // Steps over the closing quote, so that the next name does not begin with it.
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

} // namespace

ConnectProxy::ConnectProxy(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &ConnectProxy::accept);
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ConnectProxy::port() const
{
    return m_server->serverPort();
}

void ConnectProxy::route(const QString &host, quint16 port, quint16 localPort)
{
    // Lower-cased because readRequest lower-cases the target before the lookup: "Example.test" and
    // 443 become "example.test:443". Adding the same pair again replaces its local port.
    m_routes.insert(host.toLower() + QLatin1Char(':') + QString::number(port), localPort);
}

void ConnectProxy::requireDigest(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

// Computes the response the client should have sent and compares. nc, cnonce and qop come from the
// client's own answer, since they are part of what it hashed. uri must be the target exactly as
// sent, not the lower-cased one. A missing parameter reads as empty, so an answer without qop is
// refused.
bool ConnectProxy::provesDigest(const QByteArray &authorization, const QByteArray &uri) const
{
    const QHash<QByteArray, QByteArray> p = digestParameters(authorization);
    const QByteArray ha1 = md5Hex(m_userName.toUtf8() + ':' + realm + ':' + m_password.toUtf8());
    const QByteArray ha2 = md5Hex("CONNECT:" + uri);
    const QByteArray expected =
        md5Hex(ha1 + ':' + nonce + ':' + p.value("nc") + ':' + p.value("cnonce") + ':' + p.value("qop") + ':' + ha2);
    return p.value("username") == m_userName.toUtf8() && p.value("realm") == realm && p.value("nonce") == nonce &&
           p.value("uri") == uri && p.value("qop") == "auth" && p.value("response") == expected;
}

void ConnectProxy::accept()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        connect(client, &QIODevice::readyRead, this, [this, client] { readRequest(client); });
        // Deleting the client also deletes its upstream socket, which is created as its child.
        connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
    }
}

void ConnectProxy::readRequest(QTcpSocket *client)
{
    // Only peeks, so an incomplete head stays in the socket and the next readyRead sees it from
    // its first byte. The whole head has to fit in these 16 KiB.
    const QByteArray head = client->peek(16 * 1024);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Takes the head and its blank line only; bytes behind it belong to the next request or to the
    // tunnel.
    client->read(end + 4);

    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString target = QString::fromLatin1(requestLine.value(1)).toLower();
    if (requestLine.value(0) == "CONNECT" && !m_userName.isEmpty()) {
        const QByteArray authorization = headerValue(head.left(end), "Proxy-Authorization");
        m_schemes.append(QString::fromLatin1(authorization.left(authorization.indexOf(' '))));
        if (!authorization.startsWith("Digest ") || !provesDigest(authorization, requestLine.value(1))) {
            // The connection stays open for the answer to the challenge.
            client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Digest realm=\"" + realm +
                          "\", nonce=\"" + nonce + "\", qop=\"auth\", algorithm=MD5\r\nContent-Length: 0\r\n\r\n");
            // A request that has already arrived may not raise readyRead again, so it is read now.
            // The recursion ends once no complete head is left.
            if (client->bytesAvailable() > 0)
                readRequest(client);
            return;
        }
    }
    // Ends the request phase: from here on, client bytes are tunnel data and must not be parsed.
    // They wait in the socket until the tunnel is connected.
    disconnect(client, &QIODevice::readyRead, this, nullptr);
    if (requestLine.value(0) != "CONNECT") {
        client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    // Recorded after the Digest check but before the route lookup, so a target answered with 502
    // is listed and one answered with 407 is not.
    m_targets.append(target);
    if (!m_routes.contains(target)) {
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    auto *upstream = new QTcpSocket(client);
    // With a bounded read buffer Qt stops reading from the system when it is full, which slows the
    // sender down. Unbounded, the buffer would grow however little forward takes.
    client->setReadBufferSize(queueLimit);
    upstream->setReadBufferSize(queueLimit);
    const QPointer<QTcpSocket> guardedClient(client);
    connect(upstream, &QAbstractSocket::connected, client, [client, upstream] {
        // Queued before any forwarding is connected, so the client sees the 200 ahead of the first
        // upstream byte.
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        connect(client, &QIODevice::readyRead, upstream, [client, upstream] { forward(client, upstream); });
        connect(upstream, &QIODevice::readyRead, client, [client, upstream] { forward(upstream, client); });
        // Written bytes make room in the queue, so copying from the other side resumes. Without
        // these two connections a transfer that reached queueLimit could stall with data still
        // unread.
        connect(client, &QIODevice::bytesWritten, upstream, [client, upstream] { forward(upstream, client); });
        connect(upstream, &QIODevice::bytesWritten, client, [client, upstream] { forward(client, upstream); });
        // Sends on what the client wrote right behind its CONNECT, for which no further readyRead
        // may come.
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

// Copies pieces of up to 64 KiB while the receiver has less than queueLimit queued. The check
// precedes each piece, so the limit can be passed by almost one piece: 500 KiB queued may become
// 564 KiB. Unsent bytes stay in the source socket.
void ConnectProxy::forward(QTcpSocket *from, QTcpSocket *to)
{
    if (to->state() != QAbstractSocket::ConnectedState)
        return;
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < queueLimit)
        to->write(from->read(qMin<qint64>(from->bytesAvailable(), 64 * 1024)));
}
