#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class RunStop;

// The digests of one file from a single pass over its bytes: the digest of every 1 MiB chunk (for a required
// file) and of the whole file, each chunk read once and handed on to a sink (the object being written) after
// it was hashed, so the bytes stored are exactly the bytes described.
class FileDigest
{
public:
    // Receives each chunk after it was hashed, with its offset in the file.
    using Sink = std::function<void(const char *data, qsizetype size, qint64 offset)>;

    // Reads the open descriptor from its current position to its end. Throws PublishError naming location
    // when a read fails, and when a stop is requested ("interrupted").
    static FileDigest compute(int descriptor, const QString &location, bool withChunks, const Sink &sink,
                              const RunStop &stop);

    qint64 length = 0;
    // Empty unless chunks were asked for.
    QStringList chunkHashes;
    QString sha256;
};
