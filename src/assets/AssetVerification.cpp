// Verification and path safety of the synchroniser.
#include "DesktopAssetDownloader.h"

#include "AssetContent.h"
#include "NetworkError.h"
#include "OpenFileReader.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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
    // The type and size first: a missing, special or wrongly sized file is not opened at all.
    if (!OpenFileReader::isRegularFile(location, asset.length))
        return false;
    OpenFileReader reader(location);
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
