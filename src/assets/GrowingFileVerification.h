#pragma once

#include "DesktopAsset.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <memory>

// The verification of a file that is still being written: the same test as DesktopAssetDownloader::matches, started
// on the thread pool before the first byte is written and fed as the file grows, so that a downloaded object is
// hashed while it arrives instead of being read back once it is complete. It reads the file itself, never the
// writer's buffers: what it judges is what the file holds.
class GrowingFileVerification
{
public:
    GrowingFileVerification(QString location, DesktopAsset asset, qint64 chunkSize);
    // Without finish(), the verification stops at its next read and its answer is dropped.
    ~GrowingFileVerification();

    GrowingFileVerification(const GrowingFileVerification &) = delete;
    GrowingFileVerification &operator=(const GrowingFileVerification &) = delete;

    // The writer has brought the file to size bytes; any thread.
    void grown(qint64 size);

    // The writer is done. The answer of matches for the file as it now stands; throws FileSystemError when the
    // file could not be opened or read. A chunk that differs ends the reading early, whatever is written later.
    QCoro::Task<bool> finish();

private:
    struct Progress;
    class Reader;

    std::shared_ptr<Progress> m_progress;
    QFuture<bool> m_answer;
};
