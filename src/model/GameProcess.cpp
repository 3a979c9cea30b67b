#include "model/GameProcess.h"

#include "model/PipeWriter.h"
#include "support/SystemCalls.h"
#include "support/UniqueFd.h"

#include <QCoroSignal>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The start must not take longer than an exec does; a client that never reports is not waited for forever.
constexpr int startTimeoutMilliseconds = 30000;

// A pipe whose ends close on exec and lie above the standard streams, so that duplicating the read end onto
// standard input in the child cannot be undone by QProcess's own set-up of descriptors 0 to 2. The ends close
// on exec from the start where the system can make them so (and right after elsewhere): the write end stays
// open while the client reads, and a program started meanwhile that inherited it would keep the client from
// ever seeing its end of input.
bool makePipe(UniqueFd ends[2])
{
    int raw[2];
    if (!SystemCalls::makeCloseOnExecPipe(raw))
        return false;
    for (int i = 0; i < 2; ++i) {
        const UniqueFd low(raw[i]);
        ends[i].reset(::fcntl(low.get(), F_DUPFD_CLOEXEC, 3));
    }
    return ends[0].isValid() && ends[1].isValid();
}

} // namespace

GameProcess::GameProcess() : m_process(new QProcess(this))
{
    connect(m_process, &QProcess::finished, this, &GameProcess::processFinished);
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
    UniqueFd pipe[2];
    if (!makePipe(pipe))
        return false;

    // What the pipe takes is put into it before the child exists: a client that ends at once without reading
    // cannot turn that write into a broken pipe. Only input larger than the pipe's buffer is finished after the
    // start, as the client reads.
    m_input = new PipeWriter(std::move(pipe[1]), input, this);
    connect(m_input, &PipeWriter::finished, this, [this] {
        if (m_input->state() == PipeWriter::State::Failed)
            terminate();
    });
    if (m_input->state() == PipeWriter::State::Failed)
        return false;

    const int inputDescriptor = pipe[0].get();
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
    pipe[0].reset();
    if (!started) {
        m_input->abandon();
        if (isRunning())
            m_process->terminate();
    }
    return started;
}

QCoro::Task<bool> GameProcess::inputDelivered()
{
    if (!m_input)
        co_return false;
    if (m_input->state() == PipeWriter::State::Writing) {
        m_awaitingInput = true;
        co_await qCoro(m_input, &PipeWriter::finished);
        m_awaitingInput = false;
    }
    co_return m_input->state() == PipeWriter::State::Delivered;
}

void GameProcess::processFinished()
{
    // A client that ends while its input is still being written has not read it all: that start has failed,
    // which is settled before the end is reported.
    if (m_input)
        m_input->abandon();
    // The waiter of inputDelivered() resumes at a later turn of the event loop (the signal await is queued), so
    // the end is queued behind it.
    if (m_awaitingInput)
        QMetaObject::invokeMethod(this, &GameProcess::exited, Qt::QueuedConnection);
    else
        emit exited();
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
