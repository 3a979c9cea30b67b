#pragma once

#include <QtGlobal>

// Byte progress of the synchronisation pass while it downloads an entry.
struct DownloadBytes
{
    // The current download: bytes written to its temporary file, and the entry's length.
    qint64 written = 0;
    qint64 length = 0;
    // The pass: bytes downloaded so far (the current download's included), and bytes still to download as far as
    // the pass knows: the rest of the current download. Whether a later entry needs a download is known only
    // once the pass reaches it.
    qint64 passDownloaded = 0;
    qint64 passRemaining = 0;

    friend bool operator==(const DownloadBytes &, const DownloadBytes &) = default;
};
