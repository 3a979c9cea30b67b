#pragma once

#include "assets/AssetReader.h"
#include "assets/DesktopAsset.h"

// The content half of the verification: whether the bytes of an open file, read from its start, are
// the described file. The type and length of the file are the caller's to check first.
class AssetContent
{
public:
    AssetContent() = delete;

    // When the reads happen. InTurn: each read on the calling thread once the block before it is judged, as the
    // verification of a file still being written needs. Ahead: for a file of two blocks or more, the next block
    // is read on a thread of its own while this one is hashed, and used only once this one matched; a difference
    // ends the reading with at most that one block read beyond it.
    enum class Reading { InTurn, Ahead };

    // Optional asset: the digest of all bytes against sha256 (absent: false). Required asset: each chunk
    // of chunkSize bytes against its chunk digest, stopping at the first difference; a short chunk or a byte after
    // the last chunk is false; then sha256 when present. Expected digests are lower-cased first. Read failures
    // propagate, from whichever thread read. A chunkSize below 1 is false.
    static bool matches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize,
                        Reading reading = Reading::InTurn);

    // Buffers in the ring of a whole-file digest computed beside the chunk digests: the chunk that both
    // threads hash and the one being read meanwhile, so memory stays at one chunk plus the read in progress.
    // (Measured: a third buffer in reserve made no difference.)
    static constexpr int concurrentBuffers = 2;
};
