#pragma once

#include "assets/AssetReader.h"
#include "assets/DesktopAsset.h"

// The content half of the verification: whether the bytes of an open file, read from its start, are
// the described file. The type and length of the file are the caller's to check first.
class AssetContent
{
public:
    AssetContent() = delete;

    // Optional asset: the digest of all bytes against sha256 (absent: false). Required asset: each chunk
    // of chunkSize bytes against its chunk digest, stopping at the first difference without reading
    // further; a short chunk or a byte after the last chunk is false; then sha256 when present.
    // Expected digests are lower-cased first. Read failures propagate. A chunkSize below 1 is false.
    static bool matches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize);

    // Buffers in the ring of a whole-file digest computed beside the chunk digests: one being read
    // and hashed, one being hashed by the other thread, one in reserve to smooth the hand-over.
    static constexpr int concurrentBuffers = 3;
};
