#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {

const QByteArray raiseRequest = "raise\n";
const QByteArray raiseAnswer = "raising\n";
// How long a later start waits for the first to begin listening and to answer.
constexpr int answerDeadlineMs = 5000;
// Between tries to reach a first that holds the lock but does not listen yet.
constexpr unsigned long retryMs = 20;

} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &name, QObject *parent)
    : QObject(parent), m_hasFolder(!folder.isEmpty()),
      m_lockPath(folder + QLatin1Char('/') + name + QStringLiteral(".lock")),
      m_socketPath(folder + QLatin1Char('/') + name + QStringLiteral(".socket"))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::claim()
{
    if (!m_hasFolder)
        return Role::Alone;
    // Closed on exec: the game client must not keep holding the lock after the launcher has gone.
    m_lock.reset(::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_lock.isValid()) {
        qWarning("No single-instance lock at %s: errno %d", qUtf8Printable(m_lockPath), errno);
        return Role::Alone;
    }
    int locked = -1;
    do
        locked = ::flock(m_lock.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool taken = errno == EWOULDBLOCK;
        m_lock.reset();
        return taken ? Role::Later : Role::Alone;
    }
    // The lock is ours, so a socket file there is a crashed launcher's.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    if (!m_server->listen(m_socketPath))
        qWarning("Later starts cannot reach this window: %s", qUtf8Printable(m_server->errorString()));
    return Role::First;
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == raiseRequest) {
                socket->write(raiseAnswer);
                emit raiseRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askFirstToRaise()
{
    const QDeadlineTimer deadline(answerDeadlineMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            // Not listening yet: the first has only just taken the lock.
            QThread::msleep(retryMs);
            continue;
        }
        socket.write(raiseRequest);
        socket.waitForBytesWritten(int(deadline.remainingTime()));
        while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return socket.canReadLine() && socket.readLine() == raiseAnswer;
    }
    return false;
}
