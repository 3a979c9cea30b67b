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

// Which of the entry rules a refused entry broke. The launcher's verdict decides; this only finds the words.
QString brokenEntryRule(const DesktopAsset &asset, const QHash<QString, QString> &earlierPaths)
{
    const QString lowerPath = asset.path.toLower();
    if (earlierPaths.contains(lowerPath))
        return QStringLiteral("has the same path as %1 once both are lower-cased; the launcher keeps one of them only")
            .arg(earlierPaths.value(lowerPath));
    if (asset.length < 0 || asset.length > AssetAcceptance::maximumLength)
        return QStringLiteral("its length %1 is outside what the launcher accepts").arg(asset.length);
    if (!asset.required && !lowerPath.endsWith(QLatin1String(".mp3")))
        return QStringLiteral("is optional, but only \".mp3\" files may be optional");
    if (!asset.required && !asset.chunkHashes.isEmpty())
        return QStringLiteral("is optional but carries chunk digests");
    if (asset.required &&
        asset.chunkHashes.size() != (asset.length + AssetAcceptance::chunkSize - 1) / AssetAcceptance::chunkSize)
        return QStringLiteral("its %1 chunk digests do not match its length %2").arg(asset.chunkHashes.size()).arg(asset.length);
    return QStringLiteral("a digest is not 64 hexadecimal digits");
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

    try {
        AssetAcceptance::checkManifest(manifest);
    } catch (const NetworkError &) {
        if (manifest.chunkSize != AssetAcceptance::chunkSize || manifest.uiMode != QLatin1String("native-controls"))
            throw PublishError(QStringLiteral("the manifest's chunk size or interface mode is not the launcher's"));
        throw PublishError(fileName(QStringLiteral("tiledata.mul")) +
                           QStringLiteral(": missing or optional; the launcher needs a required \"tiledata.mul\" at "
                                          "the top of the data folder"));
    }

    QSet<QString> seenPaths;
    QHash<QString, QString> earlierPaths;
    for (const DesktopAsset &asset : AssetAcceptance::selectedEntries(manifest)) {
        try {
            AssetAcceptance::checkEntry(asset, seenPaths);
        } catch (const NetworkError &error) {
            if (error.kind() == NetworkError::Kind::BadUrl)
                throw PublishError(fileName(asset.path) +
                                   QStringLiteral(": not a safe relative path for the launcher (no \"\\\", \":\" or "
                                                  "control character, no empty, \".\" or \"..\" component)"));
            throw PublishError(fileName(asset.path) + QStringLiteral(": ") + brokenEntryRule(asset, earlierPaths));
        }
        earlierPaths.insert(asset.path.toLower(), fileName(asset.path));
        try {
            DesktopAssetDownloader::assetURL(asset.url, contentHost);
        } catch (const NetworkError &) {
            throw PublishError(fileName(asset.path) +
                               QStringLiteral(": its address %1 is not an object address on the content host %2")
                                   .arg(asset.url, contentHost));
        }
    }
    return manifest;
}
