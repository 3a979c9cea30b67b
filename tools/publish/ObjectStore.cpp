#include "publish/ObjectStore.h"

#include "publish/FileDigest.h"
#include "publish/IncomingObject.h"
#include "publish/PublishError.h"
#include "publish/ReplacingFile.h"
#include "publish/RunStop.h"
#include "support/UniqueFd.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ObjectStore::ObjectStore(const QString &siteDirectory) : m_directory(siteDirectory + QStringLiteral("/objects")) {}

void ObjectStore::create() const
{
    if (!QDir().mkpath(m_directory))
        throw PublishError(m_directory + QStringLiteral(": the folder cannot be created"));
}

ObjectStore::Placement ObjectStore::place(IncomingObject &incoming, const QString &digest, qint64 length, bool flush,
                                          const RunStop &stop) const
{
    const QString target = location(digest);
    struct stat status = {};
    const bool present = ::lstat(QFile::encodeName(target).constData(), &status) == 0;
    if (present && holds(target, digest, length, stop)) {
        incoming.discard();
        return Placement::AlreadyPresent;
    }
    incoming.place(target, flush);
    return present ? Placement::Repaired : Placement::Added;
}

bool ObjectStore::holds(const QString &location, const QString &digest, qint64 length, const RunStop &stop)
{
    const QByteArray name = QFile::encodeName(location);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != length)
        return false;
    const UniqueFd file(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isValid())
        return false;
    try {
        const FileDigest bytes = FileDigest::compute(
            file.get(), location, false, [](const char *, qsizetype, qint64) {}, stop);
        return bytes.length == length && bytes.sha256 == digest;
    } catch (const PublishError &) {
        if (stop.requested())
            throw;
        return false; // an object that cannot be read is no object
    }
}

void ObjectStore::syncToDisk() const
{
    ReplacingFile::flushFolder(m_directory);
}
