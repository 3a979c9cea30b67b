#include "assets/AssetContent.h"

#include "assets/Sha256.h"
#include "assets/WholeFileDigest.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

bool sameDigest(const QByteArray &computed, const QString &expected)
{
    return QString::fromLatin1(computed) == expected.toLower();
}

bool optionalMatches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize)
{
    if (!asset.sha256)
        return false;
    // A small file needs no chunk-sized buffer: one byte more than its length still sees the end.
    const qint64 bufferSize = asset.length >= 0 && asset.length < chunkSize ? asset.length + 1 : chunkSize;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(bufferSize));
    Sha256 digest;
    for (;;) {
        const qint64 received = reader.read(buffer.get(), bufferSize);
        if (received == 0)
            break;
        digest.update(buffer.get(), received);
    }
    return sameDigest(digest.finalHex(), *asset.sha256);
}

// Reads until the chunk is complete, each read asking for exactly the bytes still missing. False when
// the file ends first.
bool readChunk(AssetReader &reader, char *buffer, qint64 length)
{
    qint64 filled = 0;
    while (filled < length) {
        const qint64 received = reader.read(buffer + filled, length - filled);
        if (received == 0)
            return false;
        filled += received;
    }
    return true;
}

bool requiredMatches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize)
{
    // With two or more chunks the whole-file digest runs on a second thread, fed the same buffers, so
    // hashing every byte twice costs no more time than hashing it once. With one chunk or none the chunks are the
    // whole file (a longer file fails the end check below), so the last chunk's digest is the file's.
    std::optional<WholeFileDigest> concurrentWhole;
    std::unique_ptr<char[]> ownBuffer;
    if (asset.sha256 && asset.chunkHashes.size() >= 2)
        concurrentWhole.emplace(chunkSize, AssetContent::concurrentBuffers);
    else if (!asset.chunkHashes.isEmpty())
        ownBuffer = std::make_unique_for_overwrite<char[]>(size_t(std::clamp<qint64>(asset.length, 0, chunkSize)));

    QByteArray chunkDigest;
    qint64 offset = 0;
    for (const QString &expected : asset.chunkHashes) {
        // The chunk's length follows the announced file size; the last chunk may be shorter.
        const qint64 length = std::clamp<qint64>(asset.length - offset, 0, chunkSize);
        offset += length;
        char *buffer = concurrentWhole ? concurrentWhole->nextBuffer() : ownBuffer.get();
        if (!readChunk(reader, buffer, length))
            return false;
        if (concurrentWhole)
            concurrentWhole->hand(length);
        chunkDigest = Sha256::hexDigest(QByteArrayView(buffer, length));
        if (!sameDigest(chunkDigest, expected))
            return false;
    }

    // One byte more than announced means the file is longer (it may have grown since its size was read).
    char extra = 0;
    if (reader.read(&extra, 1) > 0)
        return false;

    if (!asset.sha256)
        return true;
    if (concurrentWhole)
        return sameDigest(concurrentWhole->finish(), *asset.sha256);
    if (asset.chunkHashes.isEmpty())
        chunkDigest = Sha256::hexDigest(QByteArrayView());
    return sameDigest(chunkDigest, *asset.sha256);
}

} // namespace

bool AssetContent::matches(AssetReader &reader, const DesktopAsset &asset, qint64 chunkSize)
{
    // No chunk size below one byte can cut a file into chunks or bound a read.
    if (chunkSize < 1)
        return false;
    if (!asset.required)
        return optionalMatches(reader, asset, chunkSize);
    return requiredMatches(reader, asset, chunkSize);
}
