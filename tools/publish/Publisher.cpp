#include "publish/Publisher.h"

#include "assets/AssetAcceptance.h"
#include "assets/DesktopAssetManifest.h"
#include "locale/LauncherLocale.h"
#include "publish/DataFolder.h"
#include "publish/FileDigest.h"
#include "publish/IncomingObject.h"
#include "publish/ManifestCheck.h"
#include "publish/ManifestWriter.h"
#include "publish/ObjectStore.h"
#include "publish/OptionalFileRule.h"
#include "publish/PublishError.h"
#include "publish/SiteLock.h"
#include "publish/TerminalProgress.h"
#include "publish/WorkerPool.h"
#include "support/LauncherError.h"
#include "support/StrictJson.h"
#include "support/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with every link resolved, also where its last folders do not exist yet (a new site below a link).
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (QFileInfo(existing).canonicalFilePath().isEmpty() && existing != u'/') {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + u'/' + missing.join(u'/'));
}

void checkOptions(const Publisher::Options &options)
{
    static const QRegularExpression hostForm(
        QStringLiteral("^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$"));
    // The launcher asks for its own languages' manifests by these exact codes: any other name (a code in upper
    // case, a language's name) would be a manifest no launcher ever fetches. The code is also a file name of the
    // site.
    if (!LauncherLocale::codes().contains(options.locale))
        throw PublishError(QStringLiteral("--locale %1: not a language code of the launcher (%2)")
                               .arg(options.locale, LauncherLocale::codes().join(QStringLiteral(", "))));
    if (options.localeVersion.isEmpty())
        throw PublishError(QStringLiteral("--locale-version: empty; give the version of the launcher's language pack"));
    if (!hostForm.match(options.contentHost).hasMatch())
        throw PublishError(QStringLiteral("--content-host %1: not a host name in lower case").arg(options.contentHost));

    const QString data = QFileInfo(options.dataDirectory).canonicalFilePath();
    const QString site = resolvedPath(options.siteDirectory);
    if (!data.isEmpty() && (site == data || site.startsWith(data + u'/')))
        throw PublishError(options.siteDirectory + QStringLiteral(": the site must not lie inside the data folder"));
}

// The manifest of files as the launcher will see it, with digests in their final form but not yet computed:
// judged before any byte is written, so that a folder the launcher would refuse costs nothing.
DesktopAssetManifest outline(const Publisher::Options &options, const QList<DataFile> &files,
                             const OptionalFileRule &rule)
{
    const QString placeholder(64, u'0');
    QList<DesktopAsset> entries;
    for (const DataFile &file : files) {
        const bool required = !rule.isOptional(file.path);
        const qsizetype chunks =
            required ? (file.size + AssetAcceptance::chunkSize - 1) / AssetAcceptance::chunkSize : 0;
        entries.append(DesktopAsset(file.path, ManifestWriter::objectUrl(options.contentHost, placeholder), file.size,
                                    QStringList(chunks, placeholder), required, placeholder));
    }
    return DesktopAssetManifest(options.locale, options.localeVersion, QString(AssetAcceptance::uiMode),
                                AssetAcceptance::chunkSize, entries);
}

// What the language's current manifest says of each path: its length and digest. A file that still has them is
// most likely unchanged, and its object already in place.
struct Published
{
    qint64 length = 0;
    QString sha256;
};

QHash<QString, Published> currentManifest(const QString &siteDirectory, const QString &locale)
{
    QHash<QString, Published> published;
    QFile file(ManifestWriter::location(siteDirectory, locale));
    if (!file.open(QIODevice::ReadOnly))
        return published;
    try {
        const DesktopAssetManifest manifest = DesktopAssetManifest::fromJson(StrictJson::read(file.readAll()).object());
        for (const DesktopAsset &asset : manifest.fs) {
            if (asset.sha256)
                published.insert(asset.path, {asset.length, asset.sha256->toLower()});
        }
    } catch (const LauncherError &) {
        // A manifest that does not decode gives no hint; every file is then stored as if new.
    }
    return published;
}

// The files of one run, hashed and stored by a few threads at once (WorkerPool), each file in one pass.
class StoreRun
{
public:
    StoreRun(const DataFolder &folder, const QList<DataFile> &files, const QList<DesktopAsset> &outline,
             const ObjectStore &store, bool flushObjects, const QString &contentHost,
             QHash<QString, Published> published, TerminalProgress *progress, const std::atomic<bool> &interrupted)
        : m_folder(folder), m_files(files), m_assets(outline), m_store(store), m_flushObjects(flushObjects),
          m_contentHost(contentHost), m_published(std::move(published)), m_progress(progress), m_stop(interrupted)
    {
        // The workers fill in their entries through operator[], which detaches a shared list: detached here, before
        // any worker starts, two workers never copy the list at once (that race corrupted the heap now and then).
        m_assets.detach();
        // The largest first, so no thread is left with a large file after the others ran dry.
        m_order.resize(size_t(files.size()));
        std::iota(m_order.begin(), m_order.end(), 0);
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](qsizetype a, qsizetype b) { return files.at(a).size > files.at(b).size; });
    }

    void run(int threads, Publisher::Summary &summary)
    {
        WorkerPool::forEach(qsizetype(m_order.size()), threads, m_stop,
                            [this](qsizetype next) { store(m_order.at(size_t(next))); });
        summary.added = m_added;
        summary.alreadyPresent = m_alreadyPresent;
        summary.repaired = m_repaired;
    }

    const QList<DesktopAsset> &assets() const { return m_assets; }

private:
    void store(qsizetype index)
    {
        const DataFile &file = m_files.at(index);
        // The file the walk saw, reached without following a link, or none.
        const UniqueFd source = m_folder.open(file);
        struct stat status = {};
        if (!source.isValid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size != file.size)
            throw changed(file);

        DesktopAsset &asset = m_assets[index];
        const auto finish = [&](const FileDigest &digest, ObjectStore::Placement placement) {
            asset.url = ManifestWriter::objectUrl(m_contentHost, digest.sha256);
            asset.chunkHashes = digest.chunkHashes;
            asset.sha256 = digest.sha256;
            if (m_progress)
                m_progress->advance(0, true);
            count(placement, digest.sha256);
        };
        const auto shown = [this](qsizetype size) {
            if (m_progress)
                m_progress->advance(size, false);
        };

        // A file the current manifest already describes is hashed without being copied; only when its bytes
        // turn out to differ, or its object to be damaged, is it read again and stored.
        bool counted = false;
        const auto published = m_published.constFind(file.path);
        if (published != m_published.cend() && published->length == file.size &&
            QFileInfo::exists(m_store.location(published->sha256))) {
            const FileDigest digest = FileDigest::compute(
                source.get(), file.location, asset.required, [&](const char *, qsizetype size, qint64) { shown(size); },
                m_stop);
            if (digest.length != file.size)
                throw changed(file);
            if (digest.sha256 == published->sha256 &&
                ObjectStore::holds(m_store.location(digest.sha256), digest.sha256, digest.length, m_stop)) {
                finish(digest, ObjectStore::Placement::AlreadyPresent);
                return;
            }
            if (::lseek(source.get(), 0, SEEK_SET) != 0)
                throw changed(file);
            counted = true;
        }

        IncomingObject incoming(m_store.directory());
        const FileDigest digest = FileDigest::compute(
            source.get(), file.location, asset.required,
            [&](const char *data, qsizetype size, qint64 offset) {
                if (!incoming.append(source.get(), offset, data, size))
                    throw changed(file);
                if (!counted)
                    shown(size);
            },
            m_stop);
        if (digest.length != file.size)
            throw changed(file);
        finish(digest, m_store.place(incoming, digest.sha256, digest.length, m_flushObjects, m_stop));
    }

    void count(ObjectStore::Placement placement, const QString &digest)
    {
        const std::lock_guard lock(m_mutex);
        switch (placement) {
        case ObjectStore::Placement::Added:
            ++m_added;
            break;
        case ObjectStore::Placement::AlreadyPresent:
            ++m_alreadyPresent;
            break;
        case ObjectStore::Placement::Repaired:
            m_repaired.append(digest);
            break;
        }
    }

    static PublishError changed(const DataFile &file) { return DataFolder::changed(file.location); }

    const DataFolder &m_folder;
    const QList<DataFile> &m_files;
    QList<DesktopAsset> m_assets;
    const ObjectStore &m_store;
    const bool m_flushObjects;
    const QString m_contentHost;
    const QHash<QString, Published> m_published;
    TerminalProgress *m_progress;
    std::vector<qsizetype> m_order;
    RunStop m_stop;
    // The counts, from every worker.
    std::mutex m_mutex;
    qint64 m_added = 0;
    qint64 m_alreadyPresent = 0;
    QStringList m_repaired;
};

} // namespace

Publisher::Summary Publisher::add(const Options &options, TerminalProgress *progress, const std::atomic<bool> &stop)
{
    checkOptions(options);
    const DataFolder folder(options.dataDirectory);
    const QList<DataFile> files = folder.walk();
    const OptionalFileRule rule(options.optionalPatterns);
    const DesktopAssetManifest planned = outline(options, files, rule);
    const auto inDataFolder = [&](const QString &path) { return options.dataDirectory + u'/' + path; };
    ManifestCheck::accepted(ManifestWriter::document(planned), options.contentHost, inDataFolder);

    const SiteLock lock(options.siteDirectory, SiteLock::Mode::Exclusive, stop, options.waiting);
    const ObjectStore store(options.siteDirectory);
    store.create();
    if (options.beforeStoring)
        options.beforeStoring();

    Summary summary;
    summary.files = files.size();
    for (const DataFile &file : files)
        summary.bytes += file.size;
    if (progress)
        progress->start(summary.files, summary.bytes);
    StoreRun run(folder, files, planned.fs, store, options.syncObjects, options.contentHost,
                 currentManifest(options.siteDirectory, options.locale), progress, stop);
    run.run(options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount()), summary);
    if (progress)
        progress->finish();

    const DesktopAssetManifest manifest(options.locale, options.localeVersion, QString(AssetAcceptance::uiMode),
                                        AssetAcceptance::chunkSize, run.assets());
    const QByteArray document = ManifestWriter::document(manifest);
    if (stop.load())
        throw PublishError(QStringLiteral("interrupted"));
    if (options.syncObjects)
        store.syncToDisk();
    // Judged as read back from the disk: what replaces the old manifest is what the launcher will read.
    ManifestWriter::write(options.siteDirectory, options.locale, document, [&](const QByteArray &written) {
        ManifestCheck::accepted(written, options.contentHost, inDataFolder);
    });
    summary.manifest = ManifestWriter::location(options.siteDirectory, options.locale);
    return summary;
}
