#include "publish/IncomingObject.h"

#include "publish/PublishError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

IncomingObject::IncomingObject(const QString &objectsDirectory)
{
    QByteArray name = QFile::encodeName(objectsDirectory + u'/' + namePrefix) + "XXXXXX";
    m_file.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!m_file.isValid())
        throw PublishError(objectsDirectory + QStringLiteral(": cannot create an object (%1)").arg(systemText(errno)));
    m_location = QFile::decodeName(name);
    m_present = true;
    // mkostemp makes the file private; objects are public data that the web server reads.
    ::fchmod(m_file.get(), 0644);
}

IncomingObject::~IncomingObject()
{
    discard();
}

void IncomingObject::write(const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_file.get(), data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw PublishError(m_location + QStringLiteral(": cannot be written (%1)").arg(systemText(errno)));
        data += written;
        size -= written;
    }
}

void IncomingObject::place(const QString &target)
{
    if (const int error = m_file.close(); error != 0)
        throw PublishError(m_location + QStringLiteral(": cannot be written (%1)").arg(systemText(error)));
    if (::rename(QFile::encodeName(m_location).constData(), QFile::encodeName(target).constData()) != 0)
        throw PublishError(target + QStringLiteral(": cannot be put in place (%1)").arg(systemText(errno)));
    m_present = false;
}

void IncomingObject::discard()
{
    m_file.reset();
    if (m_present)
        ::unlink(QFile::encodeName(m_location).constData());
    m_present = false;
}
