#include "publish/FileDigest.h"

#include "assets/AssetAcceptance.h"
#include "assets/Sha256.h"
#include "publish/PublishError.h"
#include "publish/RunStop.h"

#include <cerrno>
#include <memory>

#include <unistd.h>

FileDigest FileDigest::compute(int descriptor, const QString &location, bool withChunks, const Sink &sink,
                               const RunStop &stop)
{
    constexpr qsizetype chunkSize = AssetAcceptance::chunkSize;
    const std::unique_ptr<char[]> buffer(new char[chunkSize]);
    Sha256 whole;
    FileDigest digest;
    bool atEnd = false;
    while (!atEnd) {
        if (stop.requested())
            throw PublishError(QStringLiteral("interrupted"));
        // A chunk is filled completely before it is hashed: the chunk digests follow fixed 1 MiB boundaries
        // whatever sizes the reads return.
        qsizetype filled = 0;
        while (filled < chunkSize) {
            const ssize_t count = ::read(descriptor, buffer.get() + filled, size_t(chunkSize - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throw PublishError(location +
                                   QStringLiteral(": cannot be read (%1)").arg(PublishError::systemText(errno)));
            if (count == 0) {
                atEnd = true;
                break;
            }
            filled += count;
        }
        if (filled == 0)
            break;
        if (withChunks)
            digest.chunkHashes.append(QString::fromLatin1(Sha256::hexDigest(QByteArrayView(buffer.get(), filled))));
        whole.update(buffer.get(), filled);
        sink(buffer.get(), filled, digest.length);
        digest.length += filled;
    }
    digest.sha256 = QString::fromLatin1(whole.finalHex());
    return digest;
}
