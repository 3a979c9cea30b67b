#include "GameProcess.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The start must not take longer than an exec does; a client that never reports is not waited for forever.
constexpr int startTimeoutMilliseconds = 30000;

void closeQuietly(int &descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// A pipe whose ends close on exec and lie above the standard streams, so that duplicating the read end onto
// standard input in the child cannot be undone by QProcess's own set-up of descriptors 0 to 2.
bool makePipe(int ends[2])
{
    int raw[2];
    if (::pipe(raw) != 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        ends[i] = ::fcntl(raw[i], F_DUPFD_CLOEXEC, 3);
        ::close(raw[i]);
    }
    if (ends[0] >= 0 && ends[1] >= 0)
        return true;
    closeQuietly(ends[0]);
    closeQuietly(ends[1]);
    return false;
}

// Writes from data until everything is written or the pipe is full (non-blocking descriptor) or an error
// occurs. Returns the number of bytes written, or -1 on an error other than a full pipe.
qsizetype writeAvailable(int descriptor, const char *data, qsizetype size)
{
    qsizetype written = 0;
    while (written < size) {
        const ssize_t count = ::write(descriptor, data + written, size_t(size - written));
        if (count > 0) {
            written += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return -1;
        }
    }
    return written;
}

void setBlocking(int descriptor, bool blocking)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    ::fcntl(descriptor, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

} // namespace

GameProcess::GameProcess() : m_process(new QProcess(this))
{
    connect(m_process, &QProcess::finished, this, &GameProcess::exited);
}

GameProcess::~GameProcess()
{
    // Destroying a QProcess kills its child; a running client is left to end on its own instead.
    if (isRunning()) {
        m_process->disconnect(this);
        m_process->setParent(nullptr);
        connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    }
}

bool GameProcess::start(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                        int logDescriptor, const QByteArray &input)
{
    int pipe[2] = {-1, -1};
    if (!makePipe(pipe))
        return false;

    // The input is put into the pipe before the child exists: a client that ends at once without reading
    // cannot turn the write into a broken pipe, and the write never waits for the client. Only input larger
    // than the pipe's buffer is finished after the start.
    setBlocking(pipe[1], false);
    qsizetype written = writeAvailable(pipe[1], input.constData(), input.size());
    setBlocking(pipe[1], true);
    if (written < 0) {
        closeQuietly(pipe[0]);
        closeQuietly(pipe[1]);
        return false;
    }
    if (written == input.size())
        closeQuietly(pipe[1]);

    const int inputDescriptor = pipe[0];
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(workingDirectory);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child between fork and exec: only async-signal-safe calls.
    m_process->setChildProcessModifier([inputDescriptor, logDescriptor] {
        ::dup2(inputDescriptor, STDIN_FILENO);
        ::dup2(logDescriptor, STDOUT_FILENO);
        ::dup2(logDescriptor, STDERR_FILENO);
    });
    m_process->start(QIODevice::ReadOnly);
    const bool started = m_process->waitForStarted(startTimeoutMilliseconds);
    closeQuietly(pipe[0]);

    bool delivered = started;
    if (started && pipe[1] >= 0) {
        // A client that ends before reading everything must not end the launcher with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        const qsizetype rest = writeAvailable(pipe[1], input.constData() + written, input.size() - written);
        delivered = rest == input.size() - written;
    }
    closeQuietly(pipe[1]);

    if (!delivered && isRunning())
        m_process->terminate();
    return delivered;
}

void GameProcess::terminate()
{
    if (isRunning())
        m_process->terminate();
}

bool GameProcess::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

qint64 GameProcess::processId() const
{
    return m_process->processId();
}

void GameProcess::release()
{
    disconnect(this, &GameProcess::exited, nullptr, nullptr);
    if (isRunning())
        connect(m_process, &QProcess::finished, this, &QObject::deleteLater);
    else
        deleteLater();
}
