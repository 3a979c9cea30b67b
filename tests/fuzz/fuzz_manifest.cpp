// libFuzzer target: manifest decoding followed by the acceptance rules, as the synchronisation pass
// applies them. Any input must end in a decoded manifest or a typed error, never in a crash.
#include "assets/AssetAcceptance.h"
#include "assets/DesktopAssetDownloader.h"
#include "assets/DesktopAssetManifest.h"
#include "support/JsonDecodingError.h"
#include "support/NetworkError.h"

#include <QJsonDocument>

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are wrapped without a copy, so they must stay valid while the parser reads them;
    // libFuzzer keeps them for the whole call.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    DesktopAssetManifest manifest;
    try {
        manifest = DesktopAssetManifest::fromJson(document.object());
    } catch (const JsonDecodingError &error) {
        // A decoding error has to name the key that failed, and its description has to mention
        // that key.
        require(!error.keyPath().isEmpty() && error.description().contains(error.keyPath()));
        return 0;
    }
    try {
        AssetAcceptance::checkManifest(manifest);
    } catch (const NetworkError &error) {
        require(error.kind() == NetworkError::Kind::CannotParseResponse);
        return 0;
    }
    require(manifest.chunkSize == AssetAcceptance::chunkSize);
    // Shared by every entry of one manifest, since checkEntry leaves each accepted path here in
    // lower case.
    QSet<QString> seen;
    for (const DesktopAsset &asset : AssetAcceptance::selectedEntries(manifest)) {
        require(asset.required || asset.sha256.has_value());
        try {
            AssetAcceptance::checkEntry(asset, seen);
        } catch (const NetworkError &) {
            // A refused entry is a valid outcome and ends the run; the entries after it are not
            // looked at.
            return 0;
        }
        // What the pass relies on for an accepted entry.
        require(seen.contains(asset.path.toLower()));
        require(DesktopAssetDownloader::relativePath(asset.path) == asset.path);
        require(asset.length >= 0 && asset.length <= AssetAcceptance::maximumLength);
        // Together the two bounds mean the length divided by the chunk size, rounded up. With
        // chunk size c, a length of 2c + 1 needs three hashes (3c >= 2c + 1 and 3c < 3c + 1), and
        // a length of 0 needs none. An entry that is not required carries no chunk hashes.
        require(asset.required ? asset.chunkHashes.size() * AssetAcceptance::chunkSize >= asset.length &&
                                     asset.chunkHashes.size() * AssetAcceptance::chunkSize <
                                         asset.length + AssetAcceptance::chunkSize
                               : asset.chunkHashes.isEmpty());
        for (const QString &digest : asset.chunkHashes)
            require(AssetAcceptance::isDigestText(digest));
    }
    return 0;
}
