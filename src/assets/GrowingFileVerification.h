#pragma once

#include "assets/DesktopAsset.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <memory>
#include <thread>

// The verification of a file that is still being written: the same test as DesktopAssetDownloader::matches, started
// before the first byte is written and fed as the file grows, so that a downloaded object is hashed while it
// arrives instead of being read back once it is complete. It reads the file itself, never the writer's buffers:
// what it judges is what the file holds. It runs on a thread of its own, since it waits as long as the download
// lasts (minutes on a slow network) and must not hold a thread of a shared pool meanwhile.
class GrowingFileVerification
{
public:
    GrowingFileVerification(QString location, DesktopAsset asset, qint64 chunkSize);
    // Without finish(), the verification stops at its next read and its answer is dropped. Waits for its thread.
    ~GrowingFileVerification();

    GrowingFileVerification(const GrowingFileVerification &) = delete;
    GrowingFileVerification &operator=(const GrowingFileVerification &) = delete;

    // The writer has brought the file to size bytes; any thread.
    void grown(qint64 size);

    // Whether the verification has read all that was announced and waits for the writer; any thread. Lets an
    // observer know that every further byte it writes is still to be read.
    bool waitingForWriter() const;

    // The writer is done. The answer of matches for the file as it now stands; throws FileSystemError when the
    // file could not be opened or read. A chunk that differs ends the reading early, whatever is written later.
    QCoro::Task<bool> finish();

private:
    struct Progress;
    struct Outcome;
    class Reader;

    std::shared_ptr<Progress> m_progress;
    std::shared_ptr<Outcome> m_outcome;
    QFuture<void> m_done;
    std::thread m_thread;
};
