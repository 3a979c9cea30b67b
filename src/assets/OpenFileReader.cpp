#include "assets/OpenFileReader.h"

#include "support/FileSystemError.h"
#include "support/SystemCalls.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OpenFileReader::OpenFileReader(const QString &location)
    : m_location(location), m_descriptor(::open(QFile::encodeName(location).constData(),
                                                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK))
{
    if (!m_descriptor.isValid())
        throw FileSystemError(FileSystemError::Operation::Open, m_location, errno);
    // O_NONBLOCK was only for opening (a named pipe would wait for a writer); reads of a file block as usual.
    ::fcntl(m_descriptor.get(), F_SETFL, ::fcntl(m_descriptor.get(), F_GETFL) & ~O_NONBLOCK);
    // Sequential access doubles the kernel's read-ahead for the cold case; a warm file is unaffected.
    SystemCalls::adviseSequentialReading(m_descriptor.get());
}

qint64 OpenFileReader::read(char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t received = ::read(m_descriptor.get(), buffer, size_t(size));
        if (received >= 0)
            return received;
        if (errno != EINTR)
            throw FileSystemError(FileSystemError::Operation::Read, m_location, errno);
    }
}

namespace {

bool isRegularOfLength(const struct stat &attributes, qint64 length)
{
    return S_ISREG(attributes.st_mode) && attributes.st_size == length;
}

} // namespace

bool OpenFileReader::isOpenRegularFileOfLength(qint64 length) const
{
    struct stat attributes = {};
    return ::fstat(m_descriptor.get(), &attributes) == 0 && isRegularOfLength(attributes, length);
}

bool OpenFileReader::isRegularFileOfLength(const QString &location, qint64 length)
{
    struct stat attributes = {};
    return ::lstat(QFile::encodeName(location).constData(), &attributes) == 0 && isRegularOfLength(attributes, length);
}

bool OpenFileReader::meansNoFile(int openError)
{
    return openError == ENOENT || openError == ELOOP || openError == ENOTDIR;
}
