/*
 * Decodes a manifest document and holds it to the launcher's rules, turning the first one broken
 * into a PublishError worded for the operator. accepted() decodes, then judges the manifest as a
 * whole, then the selected entries one after another, each with its address; the decoded manifest
 * is returned only when nothing threw. brokenRule() words the breaches of both stages, and the
 * caller's fileName callback turns a manifest path into the name shown.
 */
#include "publish/ManifestCheck.h"

#include "assets/AssetAcceptance.h"
#include "assets/DesktopAssetDownloader.h"
#include "publish/PublishError.h"
#include "support/JsonDecodingError.h"
#include "support/JsonReadError.h"
#include "support/NetworkError.h"
#include "support/StrictJson.h"

#include <QHash>
#include <QSet>

namespace {

using Breach = AssetAcceptance::Breach;

// The words for the rule the launcher's code found broken; earlierFile names the entry a duplicate repeats.
QString brokenRule(Breach breach, const DesktopAssetManifest &manifest, const DesktopAsset &asset,
                   const QString &earlierFile)
{
    // Without a default label, a compiler with switch warnings on can point out a Breach value
    // that has no wording here. None and such a value end in the empty text below.
    switch (breach) {
    case Breach::None:
        break;
    case Breach::ChunkSize:
        return QStringLiteral("the manifest's chunk size %1 is not the launcher's %2")
            .arg(manifest.chunkSize)
            .arg(AssetAcceptance::chunkSize);
    case Breach::InterfaceMode:
        return QStringLiteral("the manifest's interface mode \"%1\" is not the launcher's \"%2\"")
            .arg(manifest.uiMode, AssetAcceptance::uiMode);
    case Breach::NoTileData:
        return QStringLiteral("missing or optional; the launcher needs a required \"tiledata.mul\" at the top of the "
                              "data folder");
    case Breach::UnsafePath:
        return QStringLiteral("not a safe relative path for the launcher (no \"\\\", \":\" or control character, no "
                              "empty, \".\" or \"..\" component)");
    case Breach::SamePath:
        return QStringLiteral("has the same path as %1 once both are lower-cased; the launcher keeps one of them only")
            .arg(earlierFile);
    case Breach::LengthOutOfRange:
        return QStringLiteral("its length %1 is outside what the launcher accepts").arg(asset.length);
    case Breach::ChunkCount:
        return QStringLiteral("its %1 chunk digests do not match its length %2")
            .arg(asset.chunkHashes.size())
            .arg(asset.length);
    case Breach::OptionalNotMusic:
        return QStringLiteral("is optional, but only \".mp3\" files may be optional");
    case Breach::OptionalWithChunks:
        return QStringLiteral("is optional but carries chunk digests");
    case Breach::DigestForm:
        return QStringLiteral("a digest is not 64 hexadecimal digits");
    }
    return QString();
}

} // namespace

DesktopAssetManifest ManifestCheck::accepted(const QByteArray &document, const QString &contentHost,
                                             const FileName &fileName)
{
    DesktopAssetManifest manifest;
    try {
        manifest = DesktopAssetManifest::fromJson(StrictJson::read(document).object());
    } catch (const JsonReadError &) {
        throw PublishError(QStringLiteral("the manifest is not a JSON object"));
    } catch (const JsonDecodingError &error) {
        throw PublishError(QStringLiteral("the manifest does not decode: \"%1\" is missing or of the wrong type")
                               .arg(error.keyPath()));
    }

    if (const Breach breach = AssetAcceptance::manifestBreach(manifest); breach != Breach::None) {
        // No single entry is at fault at this stage, so the asset and earlier file are empty; the
        // wordings for chunk size, interface mode and tile data read neither.
        const QString rule = brokenRule(breach, manifest, {}, {});
        if (breach == Breach::NoTileData)
            throw PublishError(fileName(QStringLiteral("tiledata.mul")) + QStringLiteral(": ") + rule);
        throw PublishError(rule);
    }

    // Lives outside the loop because entryBreach is handed the same set for every entry; nothing
    // in this function adds to it.
    QSet<QString> seenPaths;
    // Only to name the earlier of two paths equal once lower-cased.
    QHash<QString, QString> earlierFiles;
    for (const DesktopAsset &asset : AssetAcceptance::selectedEntries(manifest)) {
        if (const Breach breach = AssetAcceptance::entryBreach(asset, seenPaths); breach != Breach::None)
            throw PublishError(fileName(asset.path) + QStringLiteral(": ") +
                               brokenRule(breach, manifest, asset, earlierFiles.value(asset.path.toLower())));
        // Filled only after the entry passed, so the lookup above finds the earlier file and not
        // the entry itself: after "Maps/A.mul", the entry "maps/a.mul" looks up "maps/a.mul" and
        // gets the name of the first.
        earlierFiles.insert(asset.path.toLower(), fileName(asset.path));
        try {
            // Called only for its exception; the address it returns is not needed.
            DesktopAssetDownloader::assetURL(asset.url, contentHost);
        } catch (const NetworkError &) {
            throw PublishError(fileName(asset.path) +
                               QStringLiteral(": its address %1 is not an object address on the content host %2")
                                   .arg(asset.url, contentHost));
        }
    }
    return manifest;
}
