#include "assets/FileCopy.h"

#include "assets/NewFile.h"
#include "support/FileSystemError.h"
#include "support/SystemCalls.h"
#include "support/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Error numbers that mean "this way of copying is not offered here", not "the copy failed".
bool notOffered(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL || error == ENOSYS ||
           error == EBADF || error == EPERM;
}

// Returns false when the kernel cannot copy between these two files at all (nothing was written then).
bool copyInKernel(int from, int to, qint64 size, int &error)
{
    qint64 copied = 0;
    while (copied < size) {
        const ssize_t moved = SystemCalls::copyFileRange(from, nullptr, to, nullptr, size_t(size - copied));
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (moved == 0)
            break; // the source became shorter; verification of the copy will tell
        copied += moved;
    }
    error = 0;
    return true;
}

int copyThroughBuffer(int from, int to)
{
    constexpr size_t bufferSize = 1 << 20;
    const auto buffer = std::make_unique<char[]>(bufferSize);
    for (;;) {
        const ssize_t received = ::read(from, buffer.get(), bufferSize);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (received == 0)
            return 0;
        for (ssize_t written = 0; written < received;) {
            const ssize_t sent = ::write(to, buffer.get() + written, size_t(received - written));
            if (sent < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += sent;
        }
    }
}

} // namespace

void FileCopy::copy(const QString &source, const QString &destination, Means means)
{
    const auto fail = [&source](int error) { return FileSystemError(FileSystemError::Operation::Copy, source, error); };

    // O_NOFOLLOW: a symbolic link put in place of a checked file is refused, never followed.
    const UniqueFd from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (from.get() < 0)
        throw fail(errno);
    struct stat attributes = {};
    if (::fstat(from.get(), &attributes) != 0)
        throw fail(errno);
    if (!S_ISREG(attributes.st_mode))
        throw fail(EINVAL);

    const QByteArray target = QFile::encodeName(destination);
    UniqueFd to;
    try {
        to = NewFile::create(destination);
    } catch (const FileSystemError &error) {
        throw fail(error.systemError());
    }

    int error = 0;
    if (means == Means::Buffer) {
        error = copyThroughBuffer(from.get(), to.get());
    } else if (SystemCalls::cloneFile(to.get(), from.get()) != 0) {
        if (!notOffered(errno)) {
            error = errno;
        } else if (!copyInKernel(from.get(), to.get(), attributes.st_size, error) && notOffered(error)) {
            // Nothing was written when the in-kernel copy is refused outright; start over through a buffer.
            error = ::lseek(from.get(), 0, SEEK_SET) == 0 && ::ftruncate(to.get(), 0) == 0
                        ? copyThroughBuffer(from.get(), to.get())
                        : errno;
        }
    }
    // The close reports whether the last writes were accepted.
    if (error == 0)
        error = to.close();
    if (error != 0) {
        ::unlink(target.constData());
        throw fail(error);
    }
}
