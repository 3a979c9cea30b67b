#include "publish/SiteCheck.h"

#include "assets/AssetAcceptance.h"
#include "publish/IncomingObject.h"
#include "publish/ManifestCheck.h"
#include "publish/ObjectStore.h"
#include "publish/PublishError.h"
#include "publish/ReplacingFile.h"
#include "publish/RunStop.h"
#include "publish/TerminalProgress.h"
#include "publish/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct StoredObject
{
    QString name;
    qint64 size = 0;
};

bool isDigestName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return form.match(name).hasMatch();
}

// The entries of the objects folder, sorted into objects, leftovers and things that have no business there.
QList<StoredObject> listObjects(const ObjectStore &store, SiteCheck::Report &report)
{
    QList<StoredObject> objects;
    const QDir folder(store.directory());
    if (!folder.exists()) {
        report.problems.append(QStringLiteral("objects/: missing"));
        return objects;
    }
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        struct stat status = {};
        const bool examined = ::lstat(QFile::encodeName(store.location(name)).constData(), &status) == 0;
        if (name.startsWith(IncomingObject::namePrefix) && examined && S_ISREG(status.st_mode))
            report.leftovers.append(name);
        else if (!isDigestName(name))
            report.problems.append(QStringLiteral("objects/%1: not an object name (64 hexadecimal digits)").arg(name));
        else if (!examined || !S_ISREG(status.st_mode))
            report.problems.append(QStringLiteral("objects/%1: not a regular file").arg(name));
        else
            objects.append({name, qint64(status.st_size)});
    }
    return objects;
}

// Every object's bytes against its name, a few objects at once.
void checkObjects(const ObjectStore &store, const QList<StoredObject> &objects, TerminalProgress *progress,
                  const std::atomic<bool> &interrupted, SiteCheck::Report &report)
{
    std::mutex mutex;
    QStringList wrong;
    RunStop stop(interrupted);
    WorkerPool::forEach(objects.size(), QThread::idealThreadCount(), stop, [&](qsizetype index) {
        const StoredObject &object = objects.at(index);
        const bool right = ObjectStore::holds(store.location(object.name), object.name, object.size, stop);
        if (progress)
            progress->advance(object.size, true);
        if (!right) {
            const std::lock_guard lock(mutex);
            wrong.append(object.name);
        }
    });
    wrong.sort();
    for (const QString &name : std::as_const(wrong))
        report.problems.append(QStringLiteral("objects/%1: its bytes do not match its name").arg(name));
}

// One manifest: accepted by the launcher's rules, its entries naming present objects of their lengths. Adds the
// objects it names to named.
void checkManifest(const QString &location, const QString &shownName, const QHash<QString, qint64> &sizes,
                   SiteCheck::Report &report, QSet<QString> &named)
{
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly)) {
        report.problems.append(shownName + QStringLiteral(": cannot be read"));
        return;
    }
    const QByteArray document = file.readAll();
    DesktopAssetManifest manifest;
    try {
        // The content host is the one the manifest's own addresses name; the rules then hold every entry to it.
        const QJsonArray entries = QJsonDocument::fromJson(document).object().value(QLatin1String("fs")).toArray();
        const QString host = entries.isEmpty()
                                 ? QString()
                                 : QUrl(entries.first().toObject().value(QLatin1String("url")).toString()).host();
        manifest = ManifestCheck::accepted(
            document, host, [&](const QString &path) { return shownName + QStringLiteral(": entry ") + path; });
    } catch (const PublishError &error) {
        report.problems.append(error.message().startsWith(shownName)
                                   ? error.message()
                                   : shownName + QStringLiteral(": ") + error.message());
        return;
    }
    const QString expectedLocale = QFileInfo(location).completeBaseName();
    if (manifest.locale != expectedLocale)
        report.problems.append(shownName + QStringLiteral(": its locale is \"%1\"").arg(manifest.locale));

    for (const DesktopAsset &asset : std::as_const(manifest.fs)) {
        const QString digest = QUrl(asset.url).path().section(u'/', -1);
        named.insert(digest);
        if (!AssetAcceptance::isSelected(asset))
            continue;
        const QString entry = shownName + QStringLiteral(": entry ") + asset.path;
        if (!sizes.contains(digest))
            report.problems.append(entry + QStringLiteral(": its object %1 is missing").arg(digest));
        else if (sizes.value(digest) != asset.length)
            report.problems.append(entry + QStringLiteral(": its object %1 has %2 bytes, not %3")
                                               .arg(digest)
                                               .arg(sizes.value(digest))
                                               .arg(asset.length));
        if (asset.sha256 && asset.sha256->toLower() != digest)
            report.problems.append(entry + QStringLiteral(": its sha256 is not the name of its object"));
    }
}

} // namespace

SiteCheck::Report SiteCheck::run(const QString &siteDirectory, TerminalProgress *progress,
                                 const std::atomic<bool> &stop)
{
    Report report;
    const ObjectStore store(siteDirectory);
    const QList<StoredObject> objects = listObjects(store, report);
    report.objects = objects.size();
    QHash<QString, qint64> sizes;
    qint64 bytes = 0;
    for (const StoredObject &object : objects) {
        sizes.insert(object.name, object.size);
        bytes += object.size;
    }
    if (progress)
        progress->start(objects.size(), bytes);
    checkObjects(store, objects, progress, stop, report);
    if (progress)
        progress->finish();

    const QDir manifests(siteDirectory + QStringLiteral("/manifests"));
    const QStringList names = manifests.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Without a manifest every object would look unnamed; a site in that state is not to be pruned.
    if (names.isEmpty())
        report.problems.append(QStringLiteral("manifests/: no manifest"));
    QSet<QString> named;
    for (const QString &name : names) {
        checkManifest(manifests.filePath(name), QStringLiteral("manifests/") + name, sizes, report, named);
        ++report.manifests;
    }
    for (const StoredObject &object : objects) {
        if (!named.contains(object.name))
            report.unnamed.append(object.name);
    }
    return report;
}

qint64 SiteCheck::prune(const QString &siteDirectory, const Report &report)
{
    if (!report.problems.isEmpty())
        throw PublishError(QStringLiteral("nothing pruned: the site has problems; fix them and check again"));
    const ObjectStore store(siteDirectory);
    qint64 removed = 0;
    for (const QStringList *names : {&report.unnamed, &report.leftovers}) {
        for (const QString &name : *names) {
            if (::unlink(QFile::encodeName(store.location(name)).constData()) != 0 && errno != ENOENT)
                throw PublishError(store.location(name) +
                                   QStringLiteral(": cannot be removed (%1)").arg(PublishError::systemText(errno)));
            ++removed;
        }
    }
    if (removed > 0)
        ReplacingFile::flushFolder(store.directory());
    return removed;
}
