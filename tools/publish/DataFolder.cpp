#include "publish/DataFolder.h"

#include "publish/PublishError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QString &location, const QString &rule)
{
    throw PublishError(location + QStringLiteral(": ") + rule);
}

void walkFolder(const QString &root, const QString &relative, QList<DataFile> &files)
{
    const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
    DIR *stream = ::opendir(QFile::encodeName(folder).constData());
    if (!stream)
        refuse(folder, QStringLiteral("the folder cannot be read (%1)").arg(PublishError::systemText(errno)));
    QStringList names;
    errno = 0;
    while (const dirent *entry = ::readdir(stream)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"." && name != u"..")
            names.append(name);
    }
    const int readError = errno;
    ::closedir(stream);
    if (readError != 0)
        refuse(folder, QStringLiteral("the folder cannot be read (%1)").arg(PublishError::systemText(readError)));

    for (const QString &name : std::as_const(names)) {
        const QString path = relative.isEmpty() ? name : relative + u'/' + name;
        const QString location = root + u'/' + path;
        const QByteArray encoded = QFile::encodeName(location);
        struct stat status = {};
        if (::lstat(encoded.constData(), &status) != 0)
            refuse(location, QStringLiteral("cannot be examined (%1)").arg(PublishError::systemText(errno)));
        if (S_ISLNK(status.st_mode))
            refuse(location, QStringLiteral("is a symbolic link; links are not followed, copy the file in instead"));
        if (S_ISDIR(status.st_mode)) {
            walkFolder(root, path, files);
            continue;
        }
        if (!S_ISREG(status.st_mode))
            refuse(location, QStringLiteral("is a device, FIFO or socket, not a regular file"));
        // Opened once, without following a link put there meanwhile, to learn that the bytes can be read.
        const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0)
            refuse(location, QStringLiteral("cannot be read (%1)").arg(PublishError::systemText(errno)));
        ::close(descriptor);
        files.append({path, location, qint64(status.st_size)});
    }
}

} // namespace

QList<DataFile> DataFolder::walk(const QString &directory)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(directory).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        refuse(directory, QStringLiteral("is not a folder"));
    QList<DataFile> files;
    walkFolder(directory, QString(), files);
    std::sort(files.begin(), files.end(), [](const DataFile &a, const DataFile &b) { return a.path < b.path; });
    return files;
}
