#include "support/SystemCalls.h"

#include "support/UniqueFd.h"

#include <morvane/SystemFeatures.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#if MORVANE_USE_FICLONE
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace SystemCalls {

bool makeCloseOnExecPipe(int ends[2])
{
#if MORVANE_USE_PIPE2
    return ::pipe2(ends, O_CLOEXEC) == 0;
#else
    int made[2];
    if (::pipe(made) != 0)
        return false;
    // Both ends are closed on a failure, errno kept.
    UniqueFd readEnd(made[0]);
    UniqueFd writeEnd(made[1]);
    if (::fcntl(readEnd.get(), F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(writeEnd.get(), F_SETFD, FD_CLOEXEC) != 0)
        return false;
    ends[0] = readEnd.release();
    ends[1] = writeEnd.release();
    return true;
#endif
}

void adviseSequentialReading([[maybe_unused]] int descriptor)
{
#if MORVANE_USE_POSIX_FADVISE
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

int cloneFile([[maybe_unused]] int to, [[maybe_unused]] int from)
{
#if MORVANE_USE_FICLONE
    return ::ioctl(to, FICLONE, from);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

ssize_t copyFileRange([[maybe_unused]] int from, [[maybe_unused]] off_t *fromOffset, [[maybe_unused]] int to,
                      [[maybe_unused]] off_t *toOffset, [[maybe_unused]] size_t size)
{
#if MORVANE_USE_COPY_FILE_RANGE
    loff_t fromAt = fromOffset ? *fromOffset : 0;
    loff_t toAt = toOffset ? *toOffset : 0;
    const ssize_t copied =
        ::copy_file_range(from, fromOffset ? &fromAt : nullptr, to, toOffset ? &toAt : nullptr, size, 0);
    if (fromOffset)
        *fromOffset = off_t(fromAt);
    if (toOffset)
        *toOffset = off_t(toAt);
    return copied;
#else
    errno = ENOSYS;
    return -1;
#endif
}

int flushData(int descriptor)
{
#if MORVANE_USE_FDATASYNC
    return ::fdatasync(descriptor);
#else
    return ::fsync(descriptor);
#endif
}

int makeTemporaryFile(char *nameTemplate)
{
#if MORVANE_USE_MKOSTEMP
    return ::mkostemp(nameTemplate, O_CLOEXEC);
#else
    const int descriptor = ::mkstemp(nameTemplate);
    if (descriptor < 0 || ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) == 0)
        return descriptor;
    const int error = errno;
    ::close(descriptor);
    ::unlink(nameTemplate);
    errno = error;
    return -1;
#endif
}

} // namespace SystemCalls
