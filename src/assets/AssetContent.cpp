#include "assets/AssetContent.h"

#include "assets/BlockReads.h"
#include "assets/Sha256.h"
#include "assets/WholeFileDigest.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

using Extent = BlockReads::Extent;

bool sameDigest(const QByteArray &computed, const QString &expected)
{
    return QString::fromLatin1(computed) == expected.toLower();
}

// Reading ahead pays only where a next block can be read while one is hashed.
BlockReads::Timing timing(AssetContent::Reading reading, bool twoBlocksOrMore)
{
    return reading == AssetContent::Reading::Ahead && twoBlocksOrMore ? BlockReads::Timing::Ahead
                                                                      : BlockReads::Timing::InTurn;
}

// The buffers of the blocks when no whole-file digest lends its own: one, or a second that is read into while the
// first is hashed.
class OwnBuffers
{
public:
    OwnBuffers(qint64 size, BlockReads::Timing timing) : m_count(timing == BlockReads::Timing::Ahead ? 2 : 1)
    {
        for (int i = 0; i < m_count; ++i)
            m_buffers[size_t(i)] = std::make_unique_for_overwrite<char[]>(size_t(size));
    }

    BlockReads::Buffer of(qsizetype index) const
    {
        return [buffer = m_buffers[size_t(index % m_count)].get()] { return buffer; };
    }

private:
    int m_count;
    std::array<std::unique_ptr<char[]>, 2> m_buffers;
};

bool optionalMatches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize, AssetContent::Reading reading)
{
    if (!asset.sha256)
        return false;
    // A small file needs no chunk-sized buffer: one byte more than its length still sees the end.
    const qint64 bufferSize = asset.length >= 0 && asset.length < chunkSize ? asset.length + 1 : chunkSize;
    const BlockReads::Timing when = timing(reading, asset.length > chunkSize);
    const OwnBuffers buffers(bufferSize, when);
    BlockReads reads(reader, when);
    Sha256 digest;
    reads.start(buffers.of(0), bufferSize, Extent::Single);
    for (qsizetype index = 0;; ++index) {
        const BlockReads::Block block = reads.take();
        if (block.size == 0)
            break;
        reads.start(buffers.of(index + 1), bufferSize, Extent::Single);
        digest.update(block.data, block.size);
    }
    return sameDigest(digest.finalHex(), *asset.sha256);
}

bool requiredMatches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize, AssetContent::Reading reading)
{
    const qsizetype count = asset.chunkHashes.size();
    const BlockReads::Timing when = timing(reading, count >= 2);
    // With two or more chunks the whole-file digest runs on a second thread, fed the same buffers, so
    // hashing every byte twice costs no more time than hashing it once. With one chunk or none the chunks are the
    // whole file (a longer file fails the end check below), so the last chunk's digest is the file's.
    std::optional<WholeFileDigest> concurrentWhole;
    std::optional<OwnBuffers> ownBuffers;
    if (asset.sha256 && count >= 2)
        concurrentWhole.emplace(chunkSize, AssetContent::concurrentBuffers);
    else if (count > 0)
        ownBuffers.emplace(std::clamp<qint64>(asset.length, 0, chunkSize), when);
    // One byte more than announced means the file is longer (it may have grown since its size was read). Declared
    // before the reads, which may still be filling it when they end.
    char extra = 0;
    BlockReads reads(reader, when);
    // Starts the read of chunk index, or of the byte after the last chunk; returns the length it asked for. The
    // chunk's length follows the announced file size; the last chunk may be shorter.
    qint64 offset = 0;
    const auto startRead = [&](qsizetype index) -> qint64 {
        if (index == count) {
            reads.start([&extra] { return &extra; }, 1, Extent::Single);
            return 1;
        }
        const qint64 length = std::clamp<qint64>(asset.length - offset, 0, chunkSize);
        offset += length;
        // The whole-file digest's ring is asked for the next buffer on the thread that reads into it: waiting for
        // the digest to be done with that buffer holds up the read ahead, not the hashing.
        if (concurrentWhole)
            reads.start([&whole = *concurrentWhole] { return whole.nextBuffer(); }, length, Extent::Whole);
        else
            reads.start(ownBuffers->of(index), length, Extent::Whole);
        return length;
    };

    qint64 length = startRead(0);
    QByteArray chunkDigest;
    for (qsizetype index = 0; index < count; ++index) {
        const BlockReads::Block chunk = reads.take();
        if (chunk.size < length)
            return false;
        if (concurrentWhole)
            concurrentWhole->hand(length);
        // The next chunk, or the byte after the last one, is read while this chunk is hashed, and looked at only
        // once this chunk matched.
        const qint64 followingLength = startRead(index + 1);
        chunkDigest = Sha256::hexDigest(QByteArrayView(chunk.data, length));
        if (!sameDigest(chunkDigest, asset.chunkHashes[index]))
            return false;
        length = followingLength;
    }
    if (reads.take().size > 0)
        return false;

    if (!asset.sha256)
        return true;
    if (concurrentWhole)
        return sameDigest(concurrentWhole->finish(), *asset.sha256);
    if (count == 0)
        chunkDigest = Sha256::hexDigest(QByteArrayView());
    return sameDigest(chunkDigest, *asset.sha256);
}

} // namespace

bool AssetContent::matches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize, Reading reading)
{
    // No chunk size below one byte can cut a file into chunks or bound a read.
    if (chunkSize < 1)
        return false;
    if (!asset.required)
        return optionalMatches(reader, asset, chunkSize, reading);
    return requiredMatches(reader, asset, chunkSize, reading);
}
