// Verification and path safety of the synchroniser.
#include "DesktopAssetDownloader.h"

#include "AssetContent.h"
#include "AssetReader.h"
#include "FileSystemError.h"
#include "NetworkError.h"

#include <QFile>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open file read with plain read(2) into the caller's buffers; closed on every way out.
class OpenFileReader : public AssetReader
{
public:
    OpenFileReader(const QString &location, const QByteArray &nativePath)
        : m_location(location), m_descriptor(::open(nativePath.constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_descriptor < 0)
            throw FileSystemError(FileSystemError::Operation::Open, m_location, errno);
        // Sequential access doubles the kernel's read-ahead for the cold case; a warm file is unaffected.
        ::posix_fadvise(m_descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    ~OpenFileReader() override
    {
        // An error while closing a file that was only read changes nothing.
        ::close(m_descriptor);
    }

    OpenFileReader(const OpenFileReader &) = delete;
    OpenFileReader &operator=(const OpenFileReader &) = delete;

    qint64 read(char *buffer, qint64 size) override
    {
        for (;;) {
            const ssize_t received = ::read(m_descriptor, buffer, size_t(size));
            if (received >= 0)
                return received;
            if (errno != EINTR)
                throw FileSystemError(FileSystemError::Operation::Read, m_location, errno);
        }
    }

private:
    QString m_location;
    int m_descriptor;
};

} // namespace

QString DesktopAssetDownloader::relativePath(const QString &path)
{
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            throw NetworkError(NetworkError::Kind::BadURL);
    }
    // Splitting keeps empty pieces: a leading or trailing "/", "//" and the empty path all give one.
    for (const QStringView piece : QStringView(path).split(QLatin1Char('/'))) {
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            throw NetworkError(NetworkError::Kind::BadURL);
    }
    return path;
}

bool DesktopAssetDownloader::matches(const QString &location, const DesktopAsset &asset, qint64 chunkSize)
{
    const QByteArray nativePath = QFile::encodeName(location);
    struct stat attributes = {};
    // lstat: a symbolic link is judged as the link, never as its target.
    if (::lstat(nativePath.constData(), &attributes) != 0)
        return false;
    if (!S_ISREG(attributes.st_mode))
        return false;
    if (attributes.st_size != asset.length)
        return false;
    OpenFileReader reader(location, nativePath);
    return AssetContent::matches(reader, asset, chunkSize);
}

QFuture<bool> DesktopAssetDownloader::matchesInBackground(const QString &location, const DesktopAsset &asset,
                                                          qint64 chunkSize)
{
    // Through a promise, so that result() rethrows matches' own error rather than Qt's wrapper of it.
    return QtConcurrent::run(QThreadPool::globalInstance(), [location, asset, chunkSize](QPromise<bool> &promise) {
        try {
            promise.addResult(matches(location, asset, chunkSize));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}
