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

// A folder below another, opened without following a link put in its place.
int openFolder(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Non-blocking, so that a FIFO put in a file's place cannot stop the run.
int openFile(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

bool isSameFile(int descriptor, dev_t device, ino_t inode)
{
    struct stat status = {};
    return ::fstat(descriptor, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// A name's bytes for a message: printable ASCII as it is, every other byte as \xNN.
QString escaped(const QByteArray &name)
{
    QString text;
    for (const char byte : name) {
        const auto value = uchar(byte);
        if (value >= 0x20 && value < 0x7f && value != '\\')
            text.append(QLatin1Char(byte));
        else
            text.append(QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0')));
    }
    return text;
}

// The names of a folder's entries, "." and ".." left out.
QList<QByteArray> entryNames(int folder, const QString &location)
{
    // fdopendir takes the descriptor over; the caller keeps its own.
    DIR *stream = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!stream)
        refuse(location, QStringLiteral("the folder cannot be read (%1)").arg(PublishError::systemText(errno)));
    QList<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    const int readError = errno;
    ::closedir(stream);
    if (readError != 0)
        refuse(location, QStringLiteral("the folder cannot be read (%1)").arg(PublishError::systemText(readError)));
    return names;
}

} // namespace

DataFolder::DataFolder(const QString &directory)
    : m_directory(directory),
      m_folder(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (!m_folder.isValid())
        refuse(directory, QStringLiteral("is not a folder that can be read (%1)").arg(PublishError::systemText(errno)));
}

PublishError DataFolder::changed(const QString &location)
{
    return PublishError(location + QStringLiteral(": changed while it was published; run again once the data folder "
                                                  "is settled"));
}

QList<DataFile> DataFolder::walk() const
{
    QList<DataFile> files;
    walkFolder(m_folder.get(), QString(), QByteArray(), files);
    std::sort(files.begin(), files.end(), [](const DataFile &a, const DataFile &b) { return a.path < b.path; });
    return files;
}

void DataFolder::walkFolder(int folder, const QString &relative, const QByteArray &nativeRelative,
                            QList<DataFile> &files) const
{
    const QString folderLocation = relative.isEmpty() ? m_directory : m_directory + u'/' + relative;
    for (const QByteArray &nativeName : entryNames(folder, folderLocation)) {
        const QString name = QString::fromUtf8(nativeName);
        const QString path = relative.isEmpty() ? name : relative + u'/' + name;
        const QString location = m_directory + u'/' + path;
        // The manifest holds text: a name that is not UTF-8 has none, and would be a different name once written.
        if (name.toUtf8() != nativeName)
            refuse(folderLocation + u'/' + escaped(nativeName),
                   QStringLiteral("the name is not valid UTF-8, the system's encoding (its bytes are \"%1\")")
                       .arg(escaped(nativeName)));
        if (nativeName.size() > longestName)
            refuse(location, QStringLiteral("its name is %1 bytes long in UTF-8; the launcher can create names of at "
                                            "most %2 bytes")
                                 .arg(nativeName.size())
                                 .arg(longestName));
        const QByteArray nativePath = nativeRelative.isEmpty() ? nativeName : nativeRelative + '/' + nativeName;

        struct stat status = {};
        if (::fstatat(folder, nativeName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            refuse(location, QStringLiteral("cannot be examined (%1)").arg(PublishError::systemText(errno)));
        if (S_ISLNK(status.st_mode))
            refuse(location, QStringLiteral("is a symbolic link; links are not followed, copy the file in instead"));
        if (S_ISDIR(status.st_mode)) {
            const UniqueFd below(openFolder(folder, nativeName.constData()));
            if (!below.isValid() && (errno == ELOOP || errno == ENOTDIR))
                throw changed(location);
            if (!below.isValid())
                refuse(location, QStringLiteral("the folder cannot be read (%1)").arg(PublishError::systemText(errno)));
            if (!isSameFile(below.get(), status.st_dev, status.st_ino))
                throw changed(location);
            walkFolder(below.get(), path, nativePath, files);
            continue;
        }
        if (!S_ISREG(status.st_mode))
            refuse(location, QStringLiteral("is a device, FIFO or socket, not a regular file"));
        // Opened once here, to learn that the bytes can be read.
        const UniqueFd file(openFile(folder, nativeName.constData()));
        if (!file.isValid() && errno == ELOOP)
            throw changed(location);
        if (!file.isValid())
            refuse(location, QStringLiteral("cannot be read (%1)").arg(PublishError::systemText(errno)));
        if (!isSameFile(file.get(), status.st_dev, status.st_ino))
            throw changed(location);
        files.append({path, nativePath, location, qint64(status.st_size), status.st_dev, status.st_ino});
    }
}

UniqueFd DataFolder::open(const DataFile &file) const
{
    const QList<QByteArray> names = file.nativePath.split('/');
    UniqueFd folder;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        folder.reset(openFolder(folder.isValid() ? folder.get() : m_folder.get(), names.at(i).constData()));
        if (!folder.isValid())
            return {};
    }
    UniqueFd opened(openFile(folder.isValid() ? folder.get() : m_folder.get(), names.constLast().constData()));
    if (!opened.isValid() || !isSameFile(opened.get(), file.device, file.inode))
        return {};
    return opened;
}
