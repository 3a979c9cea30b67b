#include "assets/DesktopAssetDownloader.h"

#include "assets/AssetAcceptance.h"
#include "assets/AssetContent.h"
#include "assets/NewFile.h"
#include "assets/OpenFileReader.h"
#include "assets/SynchronisationPass.h"
#include "assets/WorkerThread.h"
#include "support/FileSystemError.h"
#include "support/NetworkError.h"
#include "support/TaskSupport.h"
#include "support/UniqueFd.h"
#include "support/WrittenUrl.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QScopeGuard>

#include <unistd.h>

namespace {

using Kind = NetworkError::Kind;

// An absolute path with its "." and ".." segments removed as RFC 3986 (5.2.4) removes them, which is what libcurl
// does before sending and what a server does before serving: "/objects/../private/x" reaches "/private/x".
// QUrl has decoded "%2e" to "." already. (QUrl's own NormalizePathSegments also merges a leading "//".)
QString withoutDotSegments(const QString &path)
{
    const QList<QStringView> segments = QStringView(path).split(QLatin1Char('/'));
    QStringList kept;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QStringView segment = segments[i];
        const bool last = i + 1 == segments.size();
        if (segment == QLatin1String("..") && !kept.isEmpty())
            kept.removeLast();
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            if (last)
                kept.append(QString()); // "/a/." and "/a/b/.." both end in "/"
            continue;
        }
        kept.append(segment.toString());
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

} // namespace

QString DesktopAssetDownloader::relativePath(const QString &path)
{
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            throw NetworkError(Kind::BadUrl);
    }
    // Splitting keeps empty pieces: a leading or trailing "/", "//" and the empty path all give one.
    for (const QStringView piece : QStringView(path).split(QLatin1Char('/'))) {
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            throw NetworkError(Kind::BadUrl);
    }
    return path;
}

bool DesktopAssetDownloader::matches(const QString &location, const DesktopAsset &asset, qint64 chunkSize)
{
    // The type and size first: a missing, special or wrongly sized file is not opened at all.
    if (!OpenFileReader::isRegularFileOfLength(location, asset.length))
        return false;
    std::optional<OpenFileReader> reader;
    try {
        reader.emplace(location);
    } catch (const FileSystemError &error) {
        // Gone, or a link put in its place since: nothing that could be the file.
        if (OpenFileReader::meansNoFile(error.systemError()))
            return false;
        throw;
    }
    // Judged again on what was opened: the name may have been given to another file meanwhile.
    if (!reader->isOpenRegularFileOfLength(asset.length))
        return false;
    return AssetContent::matches(*reader, asset, chunkSize);
}

QCoro::Task<QString> DesktopAssetDownloader::prepare(DesktopAssetManifest manifest, QString contentHost,
                                                     QString directory, QString localDirectory,
                                                     QStringList cachedDirectories, Progress progress,
                                                     std::optional<SessionConfiguration>, std::stop_token token,
                                                     ByteProgress byteProgress, FreeSpace freeSpace)
{
    // Before anything else: a refused manifest touches no file and reports nothing.
    AssetAcceptance::checkManifest(manifest);

    QStringList sources;
    if (!localDirectory.isEmpty())
        sources.append(QDir::current().absoluteFilePath(localDirectory));
    sources.append(cachedDirectories);

    // The pass stops with the operation, and also when the application ends it (stopAllPasses).
    std::stop_source passStop;
    const std::stop_callback followOperation(token, [passStop]() mutable { passStop.request_stop(); });

    // The progress callbacks are called on this thread through caller; all stay here, on this frame, until the pass
    // has ended.
    QObject caller;
    auto pass = std::make_shared<SynchronisationPass>(
        SynchronisationPass::Arguments{std::move(manifest), std::move(contentHost), directory, std::move(sources),
                                       &progress, &byteProgress, &caller, passStop.get_token(), std::move(freeSpace)});
    // Named first (GCC 12, see support/TaskSupport.h). The body is the pass's only owner, so the pass dies on the
    // pass's own thread.
    std::function<QCoro::Task<void>()> body = [pass = std::move(pass)] { return pass->run(); };
    co_await WorkerThread::run(std::move(body), passStop);
    co_return directory;
}

void DesktopAssetDownloader::stopAllPasses()
{
    WorkerThread::stopAll();
}

QUrl DesktopAssetDownloader::assetURL(const QString &url, const QString &contentHost)
{
    QUrl parsed(url, QUrl::StrictMode);
    // The path is judged as the content host will serve it, and the address returned is the one judged: the
    // download session sends its path as it stands.
    const QString path = parsed.path(QUrl::FullyEncoded);
    const QString served = withoutDotSegments(path);
    const bool accepted = parsed.isValid() && !parsed.isRelative() &&
                          WrittenUrl::scheme(url) == QLatin1String("https") && WrittenUrl::host(url) == contentHost &&
                          (parsed.port() == -1 || parsed.port() == 443) && parsed.userName().isEmpty() &&
                          parsed.password().isEmpty() && !parsed.hasFragment() &&
                          served.startsWith(QLatin1String("/objects/"));
    if (!accepted)
        throw NetworkError(Kind::BadUrl);
    if (served != path)
        parsed.setPath(served, QUrl::StrictMode);
    return parsed;
}

std::unique_ptr<DownloadSession> DesktopAssetDownloader::downloadSession()
{
    return std::make_unique<DownloadSession>();
}

QCoro::Task<void> DesktopAssetDownloader::download(QUrl source, DownloadSession &session, QString destination,
                                                   qint64 maximumLength, std::stop_token token,
                                                   std::function<void(qint64 size)> grown)
{
    TaskSupport::throwIfStopped(token);
    const QByteArray name = QFile::encodeName(destination);
    UniqueFd descriptor = NewFile::create(destination);
    bool stored = false;
    const auto closeOrRemove = qScopeGuard([&] {
        descriptor.reset();
        if (!stored)
            ::unlink(name.constData());
    });
    co_await session.fetch(std::move(source), descriptor.get(), destination, maximumLength, std::move(token),
                           std::move(grown));
    stored = true;
}
