#include "assets/SynchronisationPass.h"

#include "assets/AssetAcceptance.h"
#include "assets/FileCopy.h"
#include "assets/GrowingFileVerification.h"
#include "assets/NewFile.h"
#include "support/DiskSpaceError.h"
#include "support/FileSystemError.h"
#include "support/FileWriteError.h"
#include "support/NetworkError.h"
#include "support/TaskSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QUuid>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

void createParentDirectories(const QString &target)
{
    const QString parent = QFileInfo(target).path();
    std::error_code error;
    // An existing directory is fine; an existing file in its place is not.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(parent).toStdString()), error);
    if (error)
        throw FileSystemError(FileSystemError::Operation::CreateDirectory, parent, error.value());
}

// The name of a new file beside its target: nobody else's, and recognisably ours should a killed pass leave
// it behind.
QString temporaryLocation(const QString &target)
{
    return target + QLatin1String(".download-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

SynchronisationPass::SynchronisationPass(Arguments arguments)
    : m_arguments(std::move(arguments)), m_bytes([this](const DownloadBytes &bytes) { reportBytes(bytes); })
{
}

QCoro::Task<void> SynchronisationPass::run()
{
    m_session = DesktopAssetDownloader::downloadSession();
    m_selected = AssetAcceptance::selectedEntries(m_arguments.manifest);
    for (qsizetype i = 0; i < m_selected.size(); ++i)
        co_await synchronise(i);
}

QCoro::Task<void> SynchronisationPass::synchronise(qsizetype index)
{
    const DesktopAsset &asset = m_selected[index];
    TaskSupport::throwIfStopped(m_arguments.token);
    AssetAcceptance::checkEntry(asset, m_seenPaths);
    const QUrl source = DesktopAssetDownloader::assetURL(asset.url, m_arguments.contentHost);
    const QString target = QDir(m_arguments.directory).filePath(asset.path);

    const QString text = QString::number(index + 1) + QLatin1Char('/') + QString::number(m_selected.size()) +
                         QStringLiteral(" \u00b7 ") + asset.path;
    co_await report(text);

    const auto ahead = m_foundAhead.constFind(index);
    const Found found = ahead != m_foundAhead.cend() ? *ahead : find(asset, target);
    if (found.inPlace)
        co_return;

    createParentDirectories(target);
    if (found.copyFrom.isEmpty() && asset.length > 0 && !m_roomChecked)
        checkRoom(index, target);
    const QString temporary = temporaryLocation(target);
    // However the entry ends, unless the file was renamed into place.
    auto removeTemporary = qScopeGuard([&temporary] { ::unlink(QFile::encodeName(temporary).constData()); });

    if (!co_await fillAndVerify(asset, source, found.copyFrom, temporary))
        throw NetworkError(NetworkError::Kind::CannotDecodeContent);
    TaskSupport::throwIfStopped(m_arguments.token);
    // rename(2) replaces the target atomically: readers see the old file or the new one, never a mixture.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        throw FileWriteError(target);
    removeTemporary.dismiss();
}

SynchronisationPass::Found SynchronisationPass::find(const DesktopAsset &asset, const QString &target) const
{
    if (matchesQuietly(target, asset))
        return {true, {}};
    for (const QString &directory : std::as_const(m_arguments.sources)) {
        const QString candidate = QDir(directory).filePath(asset.path);
        if (matchesQuietly(candidate, asset))
            return {false, candidate};
    }
    return {};
}

void SynchronisationPass::checkRoom(qsizetype index, const QString &target)
{
    m_roomChecked = true;
    qint64 needed = m_selected[index].length;
    QSet<QString> seenPaths = m_seenPaths;
    for (qsizetype later = index + 1; later < m_selected.size(); ++later) {
        TaskSupport::throwIfStopped(m_arguments.token);
        const DesktopAsset &asset = m_selected[later];
        try {
            AssetAcceptance::checkEntry(asset, seenPaths);
            DesktopAssetDownloader::assetURL(asset.url, m_arguments.contentHost);
        } catch (const NetworkError &) {
            // The pass will end at this entry: nothing from here on is fetched.
            break;
        }
        const Found found = find(asset, QDir(m_arguments.directory).filePath(asset.path));
        m_foundAhead.insert(later, found);
        if (!found.inPlace && found.copyFrom.isEmpty())
            needed = needed > std::numeric_limits<qint64>::max() - asset.length ? std::numeric_limits<qint64>::max()
                                                                                : needed + asset.length;
    }
    const QString folder = QFileInfo(target).path();
    const std::optional<qint64> available =
        m_arguments.freeSpace ? m_arguments.freeSpace(folder) : FreeSpaceQuery::ofFileSystem(folder);
    if (available && needed > *available)
        throw DiskSpaceError(needed, *available, QLocale(m_arguments.manifest.locale));
}

QCoro::Task<bool> SynchronisationPass::fillAndVerify(const DesktopAsset &asset, const QUrl &source,
                                                     const QString &copyFrom, const QString &temporary)
{
    const qint64 chunkSize = m_arguments.manifest.chunkSize;
    if (!copyFrom.isEmpty()) {
        FileCopy::copy(copyFrom, temporary);
        co_return DesktopAssetDownloader::matches(temporary, asset, chunkSize);
    }
    if (asset.length == 0) {
        NewFile::create(temporary);
        co_return DesktopAssetDownloader::matches(temporary, asset, chunkSize);
    }
    // A download of more than a chunk is verified while it is written, read back right behind the download,
    // instead of in a second pass over the whole file once it is complete. A smaller one is read back once
    // complete, still in the page cache: hashing it costs less than starting the verification's thread.
    std::optional<GrowingFileVerification> verification;
    if (asset.length > chunkSize)
        verification.emplace(temporary, asset, chunkSize);
    m_bytes.begin(asset.length);
    // Called on the download session's thread; the meter and its timer, like this coroutine, live on the pass's thread.
    // The sizes go through this download's own receiver: a transfer can end before its posts are delivered (the await
    // then does not even suspend), and posts still on their way die with the receiver instead of reaching the meter
    // after the next entry began, or never once the pass ended. The size reached is reported below instead.
    auto receiver = std::make_unique<QObject>();
    qint64 written = 0;
    std::function<void(qint64)> grown = [this, &verification, &written, to = receiver.get()](qint64 size) {
        if (verification)
            verification->grown(size);
        written = size;
        QMetaObject::invokeMethod(
            to, [this, size] { m_bytes.grown(size); }, Qt::QueuedConnection);
    };
    co_await DesktopAssetDownloader::download(source, *m_session, temporary, asset.length, m_arguments.token,
                                              std::move(grown));
    receiver.reset();
    m_bytes.grown(written);
    if (!verification)
        co_return DesktopAssetDownloader::matches(temporary, asset, chunkSize);
    co_return co_await verification->finish();
}

bool SynchronisationPass::matchesQuietly(const QString &location, const DesktopAsset &asset) const
{
    try {
        return DesktopAssetDownloader::matches(location, asset, m_arguments.manifest.chunkSize);
    } catch (const FileSystemError &) {
        return false;
    }
}

QCoro::Task<void> SynchronisationPass::report(QString text)
{
    if (!*m_arguments.progress)
        co_return;
    // Named first (GCC 12, see support/TaskSupport.h).
    std::function<void()> call = [progress = m_arguments.progress, text = std::move(text)] { (*progress)(text); };
    co_await TaskSupport::callOnThreadOf(m_arguments.caller, std::move(call), m_arguments.token);
}

void SynchronisationPass::reportBytes(const DownloadBytes &bytes) const
{
    if (!m_arguments.byteProgress || !*m_arguments.byteProgress)
        return;
    // Posted, not awaited: the download goes on while the caller shows its bytes. Posts reach caller in order,
    // after the text progress of their entry; the pass ends before caller goes away.
    QMetaObject::invokeMethod(
        m_arguments.caller, [progress = m_arguments.byteProgress, bytes] { (*progress)(bytes); }, Qt::QueuedConnection);
}
