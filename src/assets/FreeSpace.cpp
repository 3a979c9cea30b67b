#include "assets/FreeSpace.h"

#include <QFile>

#include <limits>
#include <sys/statvfs.h>

std::optional<qint64> FreeSpaceQuery::ofFileSystem(const QString &directory)
{
    struct statvfs status;
    // Nothing at all can be written to a read-only file system, whatever room it has: the first write says so.
    if (::statvfs(QFile::encodeName(directory).constData(), &status) != 0 || (status.f_flag & ST_RDONLY) != 0)
        return std::nullopt;
    const unsigned long long blockSize = status.f_frsize;
    const unsigned long long blocks = status.f_bavail;
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    if (blockSize != 0 && blocks > largest / blockSize)
        return std::numeric_limits<qint64>::max();
    return qint64(blocks * blockSize);
}
