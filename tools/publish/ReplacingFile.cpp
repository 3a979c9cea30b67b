#include "publish/ReplacingFile.h"

#include "publish/PublishError.h"
#include "support/SystemCalls.h"
#include "support/UniqueFd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file beside the target: removed again unless it was renamed.
class Temporary
{
public:
    explicit Temporary(const QString &target)
        : m_name(QFile::encodeName(QFileInfo(target).path() + QStringLiteral("/.") + QFileInfo(target).fileName() +
                                   QStringLiteral(".incoming-")) +
                 "XXXXXX"),
          m_file(SystemCalls::makeTemporaryFile(m_name.data()))
    {
    }
    ~Temporary()
    {
        m_file.reset();
        if (m_present)
            ::unlink(m_name.constData());
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    bool isValid() const { return m_file.isValid(); }
    int descriptor() const { return m_file.get(); }
    int close() { return m_file.close(); }
    bool renameTo(const QByteArray &target)
    {
        m_present = ::rename(m_name.constData(), target.constData()) != 0;
        return !m_present;
    }

private:
    QByteArray m_name;
    UniqueFd m_file;
    bool m_present = m_file.isValid();
};

// 0, or the error of the first write that failed; a write that takes no bytes counts as failed.
int writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        done += written;
    }
    return 0;
}

// The file's bytes from its start, one byte more than expected if there are more: -1 on error (errno).
qsizetype readAll(int descriptor, QByteArray &bytes, qsizetype expected)
{
    bytes.resize(expected + 1);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pread(descriptor, bytes.data() + done, size_t(bytes.size() - done), done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    return done;
}

} // namespace

void ReplacingFile::write(const QString &target, const QByteArray &bytes, const Verdict &verdict)
{
    const auto refuse = [&](int error) {
        throw PublishError(target + QStringLiteral(": cannot be written (%1); the file there is unchanged")
                                        .arg(PublishError::systemText(error)));
    };
    Temporary temporary(target);
    if (!temporary.isValid())
        refuse(errno);
    if (const int error = writeAll(temporary.descriptor(), bytes); error != 0)
        refuse(error);
    // mkostemp makes the file private; a web server running as another user reads it.
    if (::fchmod(temporary.descriptor(), 0644) != 0 || ::fsync(temporary.descriptor()) != 0)
        refuse(errno);
    QByteArray readBack;
    if (readAll(temporary.descriptor(), readBack, bytes.size()) < 0)
        refuse(errno);
    if (readBack != bytes)
        throw PublishError(target + QStringLiteral(": cannot be written (%1 bytes read back of %2 written, or other "
                                                   "bytes); the file there is unchanged")
                                        .arg(readBack.size())
                                        .arg(bytes.size()));
    verdict(readBack);
    if (const int error = temporary.close(); error != 0)
        refuse(error);
    if (!temporary.renameTo(QFile::encodeName(target)))
        refuse(errno);
    flushFolder(QFileInfo(target).path());
}

void ReplacingFile::flushFolder(const QString &folder)
{
    const UniqueFd descriptor(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isValid() || ::fsync(descriptor.get()) != 0)
        throw PublishError(
            folder +
            QStringLiteral(": the folder cannot be written to disk (%1)").arg(PublishError::systemText(errno)));
}
