#pragma once

#include "assets/DesktopAsset.h"
#include "assets/ThreadedWork.h"

#include <QCoroTask>
#include <QString>

#include <condition_variable>
#include <mutex>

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
    ~GrowingFileVerification() = default;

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
    class Reader;

    void verify(const std::stop_token &stop);

    const QString m_location;
    const DesktopAsset m_asset;
    const qint64 m_chunkSize;

    // What the writer has told; guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    qint64 m_size = 0;
    bool m_writerDone = false;
    bool m_readerWaiting = false;

    // Written on the verification's thread, read once its work has finished.
    bool m_matches = false;
    // Last: the thread ends (stopped, if finish() was not called) before the members it uses go.
    ThreadedWork m_work;
};
