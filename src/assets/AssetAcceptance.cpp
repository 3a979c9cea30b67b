#include "assets/AssetAcceptance.h"

#include "assets/DesktopAssetDownloader.h"
#include "support/NetworkError.h"

#include <algorithm>

namespace {

[[noreturn]] void refuse()
{
    throw NetworkError(NetworkError::Kind::CannotParseResponse);
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

void AssetAcceptance::checkManifest(const DesktopAssetManifest &manifest)
{
    if (manifest.chunkSize != chunkSize)
        refuse();
    if (manifest.uiMode != QLatin1String("native-controls"))
        refuse();
    const bool hasTileData = std::any_of(manifest.fs.cbegin(), manifest.fs.cend(), [](const DesktopAsset &asset) {
        return asset.required && asset.path.toLower() == QLatin1String("tiledata.mul");
    });
    if (!hasTileData)
        refuse();
}

bool AssetAcceptance::isSelected(const DesktopAsset &asset)
{
    return asset.required || asset.sha256.has_value();
}

QList<DesktopAsset> AssetAcceptance::selectedEntries(const DesktopAssetManifest &manifest)
{
    QList<DesktopAsset> selected;
    std::copy_if(manifest.fs.cbegin(), manifest.fs.cend(), std::back_inserter(selected), isSelected);
    return selected;
}

void AssetAcceptance::checkEntry(const DesktopAsset &asset, QSet<QString> &seenPaths)
{
    DesktopAssetDownloader::relativePath(asset.path);

    const QString lowerPath = asset.path.toLower();
    if (seenPaths.contains(lowerPath))
        refuse();
    if (asset.length < 0 || asset.length > maximumLength)
        refuse();
    seenPaths.insert(lowerPath);

    if (asset.required) {
        if (asset.chunkHashes.size() != (asset.length + chunkSize - 1) / chunkSize)
            refuse();
    } else if (!asset.chunkHashes.isEmpty() || !lowerPath.endsWith(QLatin1String(".mp3"))) {
        refuse();
    }

    if (asset.sha256 && !isDigestText(*asset.sha256))
        refuse();
    if (!std::all_of(asset.chunkHashes.cbegin(), asset.chunkHashes.cend(), isDigestText))
        refuse();
}

bool AssetAcceptance::isDigestText(const QString &text)
{
    return text.size() == 64 && std::all_of(text.cbegin(), text.cend(), isHexDigit);
}
