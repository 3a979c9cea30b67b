#include "publish/IncomingObject.h"

#include "publish/PublishError.h"
#include "support/SystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

IncomingObject::IncomingObject(const QString &objectsDirectory)
{
    QByteArray name = QFile::encodeName(objectsDirectory + u'/' + namePrefix) + "XXXXXX";
    m_file.reset(SystemCalls::makeTemporaryFile(name.data()));
    if (!m_file.isValid())
        throw PublishError(objectsDirectory +
                           QStringLiteral(": cannot create an object (%1)").arg(PublishError::systemText(errno)));
    m_location = QFile::decodeName(name);
    m_present = true;
    // mkostemp makes the file private; objects are public data that the web server reads.
    if (::fchmod(m_file.get(), 0644) != 0) {
        const int error = errno;
        discard();
        refuse(error);
    }
}

IncomingObject::~IncomingObject()
{
    discard();
}

bool IncomingObject::append(int source, qint64 offset, const char *data, qsizetype size)
{
    if (m_copies && !copy(source, offset, size))
        return false;
    if (!m_copies)
        write(data, size);
    // Read back whichever way the bytes went: a copy reads the source again, which may have changed since it was
    // hashed, and a disk may take fewer bytes than it reported.
    if (m_readBackSize < size) {
        m_readBack.reset(new char[size_t(size)]);
        m_readBackSize = size;
    }
    qsizetype read = 0;
    while (read < size) {
        const ssize_t count = ::pread(m_file.get(), m_readBack.get() + read, size_t(size - read), m_size + read);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            refuse(count < 0 ? errno : EIO);
        read += count;
    }
    const bool same = std::memcmp(m_readBack.get(), data, size_t(size)) == 0;
    if (!same && !m_copies)
        refuse(EIO); // written from memory: only the disk can have changed the bytes
    m_size += size;
    return same;
}

bool IncomingObject::copy(int source, qint64 offset, qsizetype size)
{
    off_t from = off_t(offset);
    off_t to = off_t(m_size);
    qsizetype left = size;
    while (left > 0) {
        const ssize_t copied = SystemCalls::copyFileRange(source, &from, m_file.get(), &to, size_t(left));
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && left == size && m_size == 0 &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            m_copies = false; // this pair of file systems cannot; write from memory from here on
            return true;
        }
        if (copied < 0)
            refuse(errno);
        if (copied == 0)
            return false; // the source is shorter than it was when read
        left -= copied;
    }
    return true;
}

void IncomingObject::write(const char *data, qsizetype size)
{
    qint64 at = m_size;
    while (size > 0) {
        const ssize_t written = ::pwrite(m_file.get(), data, size_t(size), at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            refuse(written < 0 ? errno : EIO);
        data += written;
        size -= written;
        at += written;
    }
}

void IncomingObject::refuse(int error) const
{
    throw PublishError(m_location + QStringLiteral(": cannot be written (%1)").arg(PublishError::systemText(error)));
}

void IncomingObject::place(const QString &target, bool flush)
{
    if (flush && SystemCalls::flushData(m_file.get()) != 0)
        refuse(errno);
    if (const int error = m_file.close(); error != 0)
        throw PublishError(m_location +
                           QStringLiteral(": cannot be written (%1)").arg(PublishError::systemText(error)));
    if (::rename(QFile::encodeName(m_location).constData(), QFile::encodeName(target).constData()) != 0)
        throw PublishError(target +
                           QStringLiteral(": cannot be put in place (%1)").arg(PublishError::systemText(errno)));
    m_present = false;
}

void IncomingObject::discard()
{
    m_file.reset();
    if (m_present)
        ::unlink(QFile::encodeName(m_location).constData());
    m_present = false;
}
