/*
 * A TLS server that records each complete HTTP request and plays back a prepared answer, including
 * silence, dropped connections and bodies that stop or slow down midway. accept gives each socket
 * a Connection; readFrom parses its buffer, picks the answer and writes the head; pump writes the
 * body as the socket drains. The busy flag links the two: while it is set no further request is
 * parsed, and pump clears it once the answer is complete. Prepared answers, recorded requests and
 * the byte counter are shared by all connections.
 */
#include "ScriptedServer.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Bounds what is queued in one socket, so a large generated body is produced as the client takes
// it instead of all at once.
constexpr qint64 writeAhead = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // Other codes still get a well-formed status line, such as "503 Status".
    default:
        return "Status";
    }
}

} // namespace

// Relies on header() returning null only for an absent header.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return !header(name).isNull();
}

// The first match wins, whatever its case. A header sent without a value gives an empty, non-null
// array, which keeps it distinct from a missing one.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    }
    return {};
}

ScriptedAnswer ScriptedAnswer::json(int status, QByteArray body)
{
    ScriptedAnswer answer;
    answer.status = status;
    // Content-Length is not listed because readFrom adds it to every answer it writes; listing it
    // would send it twice.
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = std::move(body);
    return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(int status, QByteArray location)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.headers = {{"Location", std::move(location)}};
    return answer;
}

// Only the behaviour counts: readFrom records the request, then returns before using the status,
// headers or body.
ScriptedAnswer ScriptedAnswer::silent()
{
    ScriptedAnswer answer;
    answer.behaviour = Behaviour::Silent;
    return answer;
}

ScriptedAnswer ScriptedAnswer::dropConnection()
{
    ScriptedAnswer answer;
    answer.behaviour = Behaviour::DropConnection;
    return answer;
}

// The byte at position n of a generated body is 'a' + n % 26, so pieces join without a seam
// wherever they are cut. Offset 27 and length 3 give "bcd".
QByteArray ScriptedAnswer::generatedBytes(qint64 offset, qint64 length)
{
    // Copied from a run of the repeating alphabet rather than computed byte by byte: large bodies are generated
    // while they are sent, and the benchmarks measure the client, not this loop.
    static const QByteArray alphabet = [] {
        QByteArray run(26 * 2521, Qt::Uninitialized);
        for (qsizetype i = 0; i < run.size(); ++i)
            run[i] = char('a' + i % 26);
        return run;
    }();
    // One alphabet is held back so that a full piece fits from any start. The run has 65546 bytes
    // and the period is 65520; from start 25 the copy ends at 65545. A 64 KiB request takes two
    // copies, 65520 and 16 bytes.
    const qsizetype period = alphabet.size() - 26;
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const qsizetype start = qsizetype((offset + done) % 26);
        const qint64 piece = std::min<qint64>(length - done, period);
        memcpy(bytes.data() + done, alphabet.constData() + start, size_t(piece));
        done += piece;
    }
    return bytes;
}

// One client connection: the bytes not yet parsed, and the answer being written.
struct ScriptedServer::Connection
{
    // May hold part of a request or several requests; readFrom removes one whole request at a
    // time.
    QByteArray buffer;
    bool busy = false; // an answer is being written or the connection went silent
    ScriptedAnswer answer;
    // The length announced to the client, even when the answer is cut and fewer bytes are sent.
    qint64 bodyLength = 0;
    // Bytes handed to the socket so far, which is also the body offset of the next byte.
    qint64 bodyWritten = 0;
    bool trickleDue = false; // the next byte of a trickling body is on its way
};

ScriptedServer::ScriptedServer(QString hostName, const QSslCertificate &certificate, const QSslKey &key,
                               QObject *parent)
    : QObject(parent), m_hostName(std::move(hostName)), m_server(new QSslServer(this))
{
    // Set before listening, so the first handshake already has a certificate.
    setCertificate(certificate, key);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &ScriptedServer::accept);
    m_server->listen(QHostAddress::LocalHost, 0);
}

// Applies to connections that arrive afterwards; those already accepted keep their configuration.
void ScriptedServer::setCertificate(const QSslCertificate &certificate, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
}

ScriptedServer::~ScriptedServer() = default;

quint16 ScriptedServer::port() const
{
    return m_server->serverPort();
}

// Open connections are left alone. An answer still being written carries on and adds to
// m_bodyBytesSent after it was zeroed.
void ScriptedServer::reset()
{
    m_script = nullptr;
    m_answers.clear();
    m_requests.clear();
    m_bodyBytesSent = 0;
}

void ScriptedServer::accept()
{
    while (m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        // Must precede the connections and the readFrom below, which do nothing for a socket
        // without an entry.
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no signal would announce it
        // again.
        readFrom(socket);
    }
}

void ScriptedServer::readFrom(QSslSocket *socket)
{
    // Holding the shared pointer keeps the state alive even if the disconnected handler removes
    // the entry meanwhile.
    const auto connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->buffer.append(socket->readAll());
    // Handles requests sent back to back, one after another, until an answer is still in progress
    // or the buffer holds no complete request.
    while (!connection->busy) {
        const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // Nothing is recorded until the body is complete; the head is simply parsed again when
        // more arrives. With headerEnd 40 and Content-Length 5, 49 bytes are needed.
        if (connection->buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = connection->buffer.mid(headerEnd + 4, contentLength);
        connection->buffer.remove(0, headerEnd + 4 + contentLength);

        m_requests.append(request);
        // Emitted before the answer is looked up, so a directly connected slot can still set the
        // answer to this very request.
        emit requestReceived(request);
        // An answer stored for the exact target, query included, goes before the script function;
        // with neither, the client gets a 404.
        ScriptedAnswer answer = m_answers.contains(request.target) ? m_answers.value(request.target)
                                : m_script                         ? m_script(request)
                                           : ScriptedAnswer::json(404, R"({"error":"not scripted"})");

        switch (answer.behaviour) {
        case ScriptedAnswer::Behaviour::Silent:
            // Never cleared afterwards, so later requests on this connection are buffered but
            // neither recorded nor answered.
            connection->busy = true;
            return;
        case ScriptedAnswer::Behaviour::DropConnection:
            connection->busy = true;
            socket->disconnectFromHost();
            return;
        case ScriptedAnswer::Behaviour::Respond:
            break;
        }

        // A size of zero or more selects generated bytes and ignores the body; a negative one
        // selects the body.
        connection->bodyLength = answer.generatedBodySize >= 0 ? answer.generatedBodySize : answer.body.size();
        connection->bodyWritten = 0;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        for (const auto &[name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(connection->bodyLength) + "\r\n\r\n";
        socket->write(head);
        connection->answer = std::move(answer);
        connection->busy = true;
        // The answer and busy must be set first, as pump checks both. It may finish a short answer
        // at once and clear busy, and the loop then goes on to the next request.
        pump(socket);
    }
}

// Called after the head is written, whenever encrypted bytes leave the socket, and after each
// trickled byte. Each call continues at bodyWritten, so extra calls do no harm.
void ScriptedServer::pump(QSslSocket *socket)
{
    const auto connection = m_connections.value(socket);
    if (!connection || !connection->busy || connection->answer.behaviour != ScriptedAnswer::Behaviour::Respond)
        return;
    ScriptedAnswer &answer = connection->answer;
    qint64 end = connection->bodyLength;
    // A cut limits only what is sent at full speed: of a 100-byte body with cutAfterBytes 30, 30
    // bytes go out here while the head still announces 100.
    if (answer.cut != ScriptedAnswer::Cut::None)
        end = qMin(end, answer.cutAfterBytes);
    // Plain and encrypted bytes are counted together, since written data waits first as one and
    // then as the other.
    while (connection->bodyWritten < end && socket->encryptedBytesToWrite() + socket->bytesToWrite() < writeAhead) {
        const qint64 length = qMin<qint64>(64 * 1024, end - connection->bodyWritten);
        const QByteArray chunk = answer.generatedBodySize >= 0
                                     ? ScriptedAnswer::generatedBytes(connection->bodyWritten, length)
                                     : answer.body.mid(connection->bodyWritten, length);
        socket->write(chunk);
        connection->bodyWritten += length;
        m_bodyBytesSent += length;
    }
    // The queue is full; the next encryptedBytesWritten resumes from here.
    if (connection->bodyWritten < end)
        return;
    switch (answer.cut) {
    case ScriptedAnswer::Cut::Stall:
        return; // stays busy: nothing more is sent on this connection
    case ScriptedAnswer::Cut::Drop:
        socket->disconnectFromHost();
        return;
    case ScriptedAnswer::Cut::Trickle:
        if (connection->bodyWritten < connection->bodyLength) {
            // pump also runs when earlier bytes drain. Without this flag each such call would
            // start another timer and the bytes would come too fast.
            if (!connection->trickleDue) {
                connection->trickleDue = true;
                // With the socket as context, the timer does not fire once the socket is
                // destroyed.
                QTimer::singleShot(answer.trickleIntervalMs, socket, [this, socket, connection] {
                    connection->trickleDue = false;
                    const QByteArray byte = connection->answer.generatedBodySize >= 0
                                                ? ScriptedAnswer::generatedBytes(connection->bodyWritten, 1)
                                                : connection->answer.body.mid(connection->bodyWritten, 1);
                    socket->write(byte);
                    ++connection->bodyWritten;
                    ++m_bodyBytesSent;
                    // bodyWritten is now past the cut, so this call schedules the next byte or,
                    // after the last one, completes the answer.
                    pump(socket);
                });
            }
            return;
        }
        break;
    case ScriptedAnswer::Cut::None:
        break;
    }
    // The connection stays open and can take its next request.
    connection->busy = false;
    connection->answer = {};
    // Queued because pump may be running inside the loop of readFrom, which must not be entered
    // again from here. If the connection has closed by then, readFrom finds no entry and returns.
    if (!connection->buffer.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, socket] { readFrom(socket); }, Qt::QueuedConnection);
}
