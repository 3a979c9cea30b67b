#pragma once

#include "assets/DesktopAssetManifest.h"

#include <QList>
#include <QSet>
#include <QString>

#include <limits>

// The acceptance rules of a decoded manifest. Decoding applies none of them; the synchronisation pass
// applies the manifest rules before it touches anything and the entry rules just before each entry.
class AssetAcceptance
{
public:
    AssetAcceptance() = delete;

    // The only accepted chunk size; also the divisor of the chunk count of required entries.
    static constexpr qint64 chunkSize = 1048576;
    // The only accepted interface mode.
    static constexpr QLatin1StringView uiMode{"native-controls"};
    // The largest accepted length: the chunk count (length + chunkSize - 1) / chunkSize cannot overflow.
    static constexpr qint64 maximumLength = std::numeric_limits<qint64>::max() - (chunkSize - 1);

    // The rule a manifest or an entry breaks, for a caller that words it (the launcher's own error says only
    // that a rule failed). The manifest rules first, then the entry rules, each in the order they are tested.
    enum class Breach {
        None,
        ChunkSize,          // the manifest's chunk size is not chunkSize
        InterfaceMode,      // its interface mode is not uiMode
        NoTileData,         // no required "tiledata.mul" at the top of the data directory
        UnsafePath,         // the entry's path is not a safe relative path
        SamePath,           // an earlier entry has the same path once both are lower-cased
        LengthOutOfRange,   // the length is outside [0, maximumLength]
        ChunkCount,         // a required entry's chunk digests do not match its length
        OptionalNotMusic,   // an optional entry's path does not end with ".mp3"
        OptionalWithChunks, // an optional entry carries chunk digests
        DigestForm,         // the whole-file digest or a chunk digest is not 64 hexadecimal digits
    };

    // Chunk size of 1 MiB, interface mode "native-controls", and a required "tiledata.mul" (any letter
    // case) at the top of the data directory: the first of them the manifest breaks.
    static Breach manifestBreach(const DesktopAssetManifest &manifest);
    // The manifest rules. Throws NetworkError CannotParseResponse.
    static void checkManifest(const DesktopAssetManifest &manifest);

    // Whether an entry is part of the data set: every required entry and every optional entry with a
    // whole-file digest. The others are skipped without any rule.
    static bool isSelected(const DesktopAsset &asset);
    // The selected entries in manifest order.
    static QList<DesktopAsset> selectedEntries(const DesktopAssetManifest &manifest);

    // The entry rules of a selected entry, in order: a safe relative path; no earlier entry with the same
    // lower-cased path, and a length within [0, maximumLength]; the chunk count of a required entry, or an
    // ".mp3" path and no chunks for an optional one; the whole-file digest and every chunk digest 64
    // hexadecimal digits. The first of them the entry breaks. Once the path and length rules hold, the
    // lower-cased path joins seenPaths. The last rule, the content address of url, is the caller's: it
    // follows this call.
    static Breach entryBreach(const DesktopAsset &asset, QSet<QString> &seenPaths);
    // The entry rules: NetworkError BadUrl for an unsafe path, CannotParseResponse for any other rule.
    static void checkEntry(const DesktopAsset &asset, QSet<QString> &seenPaths);

    // Exactly 64 characters, each 0-9, a-f or A-F.
    static bool isDigestText(const QString &text);
};
