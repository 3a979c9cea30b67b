#include "model/PipeWriter.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGPIPE's default action would end the whole launcher when a reader goes away; ignored, the write fails with
// EPIPE instead. A handler installed by someone else is kept: the write fails the same way under it. Checked for
// each writer, as the disposition may have been changed in between.
void ignoreBrokenPipeSignal()
{
    struct sigaction current = {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace

PipeWriter::PipeWriter(UniqueFd descriptor, QByteArray bytes, QObject *parent)
    : QObject(parent), m_bytes(std::move(bytes)), m_descriptor(std::move(descriptor))
{
    ignoreBrokenPipeSignal();
    ::fcntl(m_descriptor.get(), F_SETFL, ::fcntl(m_descriptor.get(), F_GETFL) | O_NONBLOCK);
    writeAvailable();
}

PipeWriter::~PipeWriter()
{
    closeWriteEnd();
}

void PipeWriter::abandon()
{
    if (m_state != State::Writing)
        return;
    closeWriteEnd();
    m_state = State::Failed;
    emit finished();
}

void PipeWriter::writeAvailable()
{
    while (m_written < m_bytes.size()) {
        const ssize_t count =
            ::write(m_descriptor.get(), m_bytes.constData() + m_written, size_t(m_bytes.size() - m_written));
        if (count > 0) {
            m_written += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!m_notifier) {
                m_notifier = new QSocketNotifier(m_descriptor.get(), QSocketNotifier::Write, this);
                connect(m_notifier, &QSocketNotifier::activated, this, [this] {
                    writeAvailable();
                    if (m_state != State::Writing)
                        emit finished();
                });
            }
            return;
        } else {
            closeWriteEnd();
            m_state = State::Failed;
            return;
        }
    }
    closeWriteEnd();
    m_state = State::Delivered;
}

void PipeWriter::closeWriteEnd()
{
    // The notifier must stop watching before its descriptor is closed (the number may be reused at once); it is
    // deleted later because this may run inside its own activation.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_descriptor.reset();
    // The bytes may carry secrets (the launch configuration does); no copy is kept once they are of no use.
    m_bytes = QByteArray();
}
