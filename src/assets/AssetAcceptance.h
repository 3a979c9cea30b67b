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
    // The largest accepted length: the chunk count (length + chunkSize - 1) / chunkSize cannot overflow.
    static constexpr qint64 maximumLength = std::numeric_limits<qint64>::max() - (chunkSize - 1);

    // Chunk size of 1 MiB, interface mode "native-controls", and a required "tiledata.mul" (any letter
    // case) at the top of the data directory. Throws NetworkError CannotParseResponse.
    static void checkManifest(const DesktopAssetManifest &manifest);

    // Whether an entry is part of the data set: every required entry and every optional entry with a
    // whole-file digest. The others are skipped without any rule.
    static bool isSelected(const DesktopAsset &asset);
    // The selected entries in manifest order.
    static QList<DesktopAsset> selectedEntries(const DesktopAssetManifest &manifest);

    // The entry rules of a selected entry, in order: a safe relative path (NetworkError BadUrl); no
    // earlier entry with the same lower-cased path, and a length within [0, maximumLength]; the chunk
    // count of a required entry, or no chunks and an ".mp3" path for an optional one; the whole-file
    // digest and every chunk digest 64 hexadecimal digits (all NetworkError CannotParseResponse).
    // On success the lower-cased path joins seenPaths. The last rule, the content address of url,
    // is the caller's: it follows this call.
    static void checkEntry(const DesktopAsset &asset, QSet<QString> &seenPaths);

    // Exactly 64 characters, each 0-9, a-f or A-F.
    static bool isDigestText(const QString &text);
};
