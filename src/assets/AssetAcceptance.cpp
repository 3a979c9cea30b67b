/*
 * Judges a decoded manifest and its entries before their data is used. The breach functions return
 * the first rule broken, and the check functions turn that answer into a NetworkError through
 * refuseUnless. Entry checks share the caller's seenPaths set, so one set must serve all entries
 * of a manifest, starting empty.
 */
#include "assets/AssetAcceptance.h"

#include "assets/DesktopAssetDownloader.h"
#include "support/NetworkError.h"

#include <algorithm>

namespace {

bool isHexDigit(QChar c)
{
    // Compared by code unit, because QChar::isDigit also accepts digits of other scripts.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isSafePath(const QString &path)
{
    // relativePath reports a bad path by throwing; only NetworkError becomes false, anything else
    // propagates.
    try {
        DesktopAssetDownloader::relativePath(path);
        return true;
    } catch (const NetworkError &) {
        return false;
    }
}

void refuseUnless(AssetAcceptance::Breach breach)
{
    if (breach == AssetAcceptance::Breach::UnsafePath)
        throw NetworkError(NetworkError::Kind::BadUrl);
    if (breach != AssetAcceptance::Breach::None)
        throw NetworkError(NetworkError::Kind::CannotParseResponse);
}

} // namespace

AssetAcceptance::Breach AssetAcceptance::manifestBreach(const DesktopAssetManifest &manifest)
{
    if (manifest.chunkSize != chunkSize)
        return Breach::ChunkSize;
    if (manifest.uiMode != uiMode)
        return Breach::InterfaceMode;
    // The whole path is compared, so "TileData.mul" counts but "maps/tiledata.mul" does not.
    const bool hasTileData = std::any_of(manifest.fs.cbegin(), manifest.fs.cend(), [](const DesktopAsset &asset) {
        return asset.required && asset.path.toLower() == QLatin1String("tiledata.mul");
    });
    if (!hasTileData)
        return Breach::NoTileData;
    return Breach::None;
}

void AssetAcceptance::checkManifest(const DesktopAssetManifest &manifest)
{
    refuseUnless(manifestBreach(manifest));
}

bool AssetAcceptance::isSelected(const DesktopAsset &asset)
{
    // An optional file without a digest could never be verified, as its content is matched by
    // sha256 alone.
    return asset.required || asset.sha256.has_value();
}

QList<DesktopAsset> AssetAcceptance::selectedEntries(const DesktopAssetManifest &manifest)
{
    QList<DesktopAsset> selected;
    std::copy_if(manifest.fs.cbegin(), manifest.fs.cend(), std::back_inserter(selected), isSelected);
    return selected;
}

AssetAcceptance::Breach AssetAcceptance::entryBreach(const DesktopAsset &asset, QSet<QString> &seenPaths)
{
    if (!isSafePath(asset.path))
        return Breach::UnsafePath;

    // Lower-cased because "Art.mul" and "art.mul" would be one file on a case-insensitive file
    // system.
    const QString lowerPath = asset.path.toLower();
    if (seenPaths.contains(lowerPath))
        return Breach::SamePath;
    // Must come before the chunk count below, whose rounding up could otherwise overflow.
    if (asset.length < 0 || asset.length > maximumLength)
        return Breach::LengthOutOfRange;
    seenPaths.insert(lowerPath);

    if (asset.required) {
        // Division rounded up: 1048576 bytes need 1 chunk, 1048577 need 2, and an empty file needs
        // none.
        if (asset.chunkHashes.size() != (asset.length + chunkSize - 1) / chunkSize)
            return Breach::ChunkCount;
    } else if (!lowerPath.endsWith(QLatin1String(".mp3"))) {
        return Breach::OptionalNotMusic;
    } else if (!asset.chunkHashes.isEmpty()) {
        return Breach::OptionalWithChunks;
    }

    if (asset.sha256 && !isDigestText(*asset.sha256))
        return Breach::DigestForm;
    if (!std::all_of(asset.chunkHashes.cbegin(), asset.chunkHashes.cend(), isDigestText))
        return Breach::DigestForm;
    return Breach::None;
}

void AssetAcceptance::checkEntry(const DesktopAsset &asset, QSet<QString> &seenPaths)
{
    refuseUnless(entryBreach(asset, seenPaths));
}

bool AssetAcceptance::isDigestText(const QString &text)
{
    return text.size() == 64 && std::all_of(text.cbegin(), text.cend(), isHexDigit);
}
