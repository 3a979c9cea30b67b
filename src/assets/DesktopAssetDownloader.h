#pragma once

#include "DesktopAsset.h"

#include <QFuture>
#include <QString>

// The game data synchroniser: a namespace of operations without state of its own.
class DesktopAssetDownloader
{
public:
    DesktopAssetDownloader() = delete;

    // The manifest path unchanged when it is a plain relative path of named components: no "\", ":"
    // or character below U+0020, and no empty, "." or ".." component. Throws NetworkError BadURL.
    static QString relativePath(const QString &path);

    // Whether the file at location is exactly the described file: a regular file (a final symbolic
    // link is not followed), of the asset's length, whose chunk digests (required) or whole-file
    // digest (optional; also required ones that carry it) equal the expected ones in any letter case.
    // A missing or unsuitable file is false. Throws FileSystemError only when the file cannot be
    // opened or a read fails. The file is read once, front to back, and reading stops at the first
    // differing chunk. chunkSize is the manifest's (always 1 MiB after the manifest rules).
    //
    // Blocking: it hashes up to the whole file. Call it on a worker thread, never on the main thread;
    // for a required file with a whole-file digest it starts one short-lived thread of its own that
    // computes that digest beside the chunk digests.
    static bool matches(const QString &location, const DesktopAsset &asset, qint64 chunkSize);

    // matches on the global thread pool. The future carries the answer, or rethrows matches' own
    // error from result(); a coroutine awaits it with co_await without blocking its thread.
    static QFuture<bool> matchesInBackground(const QString &location, const DesktopAsset &asset, qint64 chunkSize);
};
