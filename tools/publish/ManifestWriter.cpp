/*
 * Turns a decoded manifest into its JSON bytes and puts such bytes in their place in a site. The
 * functions share no state: document() touches no disk, so Publisher can have a planned manifest
 * checked before anything is stored, and write() takes finished bytes and leaves the replacing to
 * ReplacingFile.
 */
#include "publish/ManifestWriter.h"

#include "publish/PublishError.h"
#include "publish/ReplacingFile.h"
#include "support/StrictJson.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

QString ManifestWriter::objectUrl(const QString &contentHost, const QString &digest)
{
    // ObjectStore keeps its files in a folder of the same name, "objects", so the two must change
    // together.
    return QStringLiteral("https://") + contentHost + QStringLiteral("/objects/") + digest;
}

QByteArray ManifestWriter::document(const DesktopAssetManifest &manifest)
{
    QJsonArray entries;
    for (const DesktopAsset &asset : manifest.fs) {
        // The chunkHashes key is written even when the list is empty, as it is for an optional
        // file.
        QJsonObject entry{
            {QStringLiteral("path"), asset.path},
            {QStringLiteral("url"), asset.url},
            {QStringLiteral("length"), asset.length},
            {QStringLiteral("chunkHashes"), QJsonArray::fromStringList(asset.chunkHashes)},
            {QStringLiteral("required"), asset.required},
        };
        if (asset.sha256)
            entry.insert(QStringLiteral("sha256"), *asset.sha256);
        entries.append(entry);
    }
    return StrictJson::write(QJsonObject{
        {QStringLiteral("locale"), manifest.locale},
        {QStringLiteral("localeVersion"), manifest.localeVersion},
        {QStringLiteral("uiMode"), manifest.uiMode},
        {QStringLiteral("chunkSize"), manifest.chunkSize},
        {QStringLiteral("fs"), entries},
    });
}

QString ManifestWriter::location(const QString &siteDirectory, const QString &locale)
{
    return siteDirectory + QStringLiteral("/manifests/") + locale + QStringLiteral(".json");
}

void ManifestWriter::write(const QString &siteDirectory, const QString &locale, const QByteArray &document,
                           const ReplacingFile::Verdict &verdict)
{
    if (!QDir().mkpath(siteDirectory + QStringLiteral("/manifests")))
        throw PublishError(siteDirectory + QStringLiteral("/manifests: the folder cannot be created"));
    ReplacingFile::write(location(siteDirectory, locale), document, verdict);
}
