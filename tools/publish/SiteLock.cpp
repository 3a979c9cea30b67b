#include "publish/SiteLock.h"

#include "publish/PublishError.h"
#include "support/FileCloseWatch.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Ctrl-C and SIGTERM held back for as long as it lives, so that one arriving between the look at the stop flag
// and the wait cannot be missed: the wait lets them in, atomically, only while it waits.
class HeldStopSignals
{
public:
    HeldStopSignals()
    {
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, &m_previous);
    }
    ~HeldStopSignals() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    HeldStopSignals(const HeldStopSignals &) = delete;
    HeldStopSignals &operator=(const HeldStopSignals &) = delete;

    const sigset_t &previous() const { return m_previous; }

private:
    sigset_t m_previous = {};
};

// Who holds the lock, from the process id its exclusive holder wrote; empty when none is written or that process
// is gone (the holder is then a check, which cannot write).
QString holder(int file)
{
    char text[32] = {};
    const ssize_t size = ::pread(file, text, sizeof text - 1, 0);
    bool isNumber = false;
    const qint64 pid = size > 0 ? QByteArray(text, size).trimmed().toLongLong(&isNumber) : 0;
    if (!isNumber || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return QString();
    return QStringLiteral("process %1").arg(pid);
}

} // namespace

SiteLock::SiteLock(const QString &siteDirectory, Mode mode, const std::atomic<bool> &stop, const Waiting &waiting)
    : m_location(siteDirectory + QStringLiteral("/.publish-lock")), m_exclusive(mode == Mode::Exclusive)
{
    const QByteArray location = QFile::encodeName(m_location);
    const auto refuse = [&](const QString &where) {
        throw PublishError(where +
                           QStringLiteral(": the site cannot be locked (%1)").arg(PublishError::systemText(errno)));
    };
    if (m_exclusive && !QDir().mkpath(siteDirectory))
        throw PublishError(siteDirectory + QStringLiteral(": the folder cannot be created"));
    QString watched = m_location;
    if (!m_exclusive)
        m_file.reset(::open(location.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_file.isValid() && (m_exclusive || errno == ENOENT))
        m_file.reset(::open(location.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!m_file.isValid() && !m_exclusive && (errno == EROFS || errno == EACCES)) {
        // No run without write access can start an add here; one with it would have to create the file.
        watched = siteDirectory;
        m_file.reset(::open(QFile::encodeName(siteDirectory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!m_file.isValid())
        refuse(watched);

    const int operation = m_exclusive ? LOCK_EX : LOCK_SH;
    if (::flock(m_file.get(), operation | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            refuse(watched);
        if (waiting)
            waiting(holder(m_file.get()));
        // The holder's end closes its descriptor of the file; the lock is then tried again.
        FileCloseWatch closes(QFile::encodeName(watched));
        if (!closes.isValid())
            refuse(watched);
        const HeldStopSignals held;
        while (::flock(m_file.get(), operation | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                refuse(watched);
            if (stop.load())
                throw PublishError(QStringLiteral("interrupted"));
            if (!closes.wait(held.previous()))
                refuse(watched);
        }
    }
    if (m_exclusive) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        // Only for the words of a waiting run: a failure costs nothing else.
        [[maybe_unused]] const bool recorded =
            ::ftruncate(m_file.get(), 0) == 0 && ::pwrite(m_file.get(), pid.constData(), size_t(pid.size()), 0) > 0;
    }
}

SiteLock::~SiteLock()
{
    // The process id is gone with the lock, so that a later holder that cannot write (a check) is not taken for
    // this run.
    if (m_exclusive) {
        [[maybe_unused]] const bool cleared = ::ftruncate(m_file.get(), 0) == 0;
    }
}
