#include "assets/GrowingFileVerification.h"

#include "assets/AssetContent.h"
#include "assets/OpenFileReader.h"

#include <QCoroFuture>
#include <QPromise>

#include <condition_variable>
#include <mutex>
#include <optional>

struct GrowingFileVerification::Progress
{
    enum class Writer { Writing, Finished, Abandoned };

    std::mutex mutex;
    std::condition_variable changed;
    qint64 size = 0;
    Writer writer = Writer::Writing;
    bool readerWaiting = false;
};

// Reads no further than the writer has written: it waits until the bytes it asks for are written or the writer
// is done. Once the writer is done it reads the file as it stands, so the end of the file is the real one.
class GrowingFileVerification::Reader : public AssetReader
{
public:
    using Writer = Progress::Writer;

    Reader(std::shared_ptr<Progress> progress, QString location)
        : m_progress(std::move(progress)), m_location(std::move(location))
    {
    }

    qint64 read(char *buffer, qint64 size) override
    {
        {
            std::unique_lock lock(m_progress->mutex);
            // Wakes when all the bytes asked for are there (a chunk's worth, as the verification asks for the rest of
            // a chunk), not at every write.
            const auto ready = [&] {
                return m_progress->size - m_offset >= size || m_progress->writer != Writer::Writing;
            };
            m_progress->readerWaiting = !ready();
            m_progress->changed.wait(lock, ready);
            m_progress->readerWaiting = false;
            if (m_progress->writer == Writer::Abandoned)
                return 0;
        }
        const qint64 received = file().read(buffer, size);
        m_offset += received;
        return received;
    }

    bool openedFileIsRegularOfLength(qint64 length) { return file().isOpenRegularFileOfLength(length); }

private:
    // Opened once there is something to read: the writer may not have created the file before that.
    OpenFileReader &file()
    {
        if (!m_file)
            m_file.emplace(m_location);
        return *m_file;
    }

    std::shared_ptr<Progress> m_progress;
    QString m_location;
    std::optional<OpenFileReader> m_file;
    qint64 m_offset = 0;
};

// The answer, written on the verification's thread before its promise finishes and read once the future has
// finished, both under the progress mutex: the future's own ordering lies inside Qt, where ThreadSanitizer cannot
// see it. The error is kept here, not in the promise: a future with an exception counts as cancelled before it is
// finished, and awaiting it in that window would block.
struct GrowingFileVerification::Outcome
{
    bool matches = false;
    std::exception_ptr error;
};

GrowingFileVerification::GrowingFileVerification(QString location, DesktopAsset asset, qint64 chunkSize)
    : m_progress(std::make_shared<Progress>()), m_outcome(std::make_shared<Outcome>())
{
    QPromise<void> promise;
    promise.start();
    m_done = promise.future();
    m_thread = std::thread([progress = m_progress, outcome = m_outcome, promise = std::move(promise),
                            location = std::move(location), asset = std::move(asset), chunkSize]() mutable {
        bool matches = false;
        std::exception_ptr error;
        try {
            Reader reader(progress, location);
            // The content check ends with a read past the announced length, which waits for the writer's end; the
            // type and size are then those of the finished file, as matches tests them.
            matches =
                AssetContent::matches(reader, asset, chunkSize) && reader.openedFileIsRegularOfLength(asset.length);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(progress->mutex);
            outcome->matches = matches;
            outcome->error = error;
        }
        promise.finish();
    });
}

GrowingFileVerification::~GrowingFileVerification()
{
    {
        std::lock_guard lock(m_progress->mutex);
        if (m_progress->writer == Progress::Writer::Writing)
            m_progress->writer = Progress::Writer::Abandoned;
    }
    m_progress->changed.notify_all();
    m_thread.join();
}

void GrowingFileVerification::grown(qint64 size)
{
    {
        std::lock_guard lock(m_progress->mutex);
        m_progress->size = size;
    }
    m_progress->changed.notify_all();
}

bool GrowingFileVerification::waitingForWriter() const
{
    std::lock_guard lock(m_progress->mutex);
    return m_progress->readerWaiting;
}

QCoro::Task<bool> GrowingFileVerification::finish()
{
    {
        std::lock_guard lock(m_progress->mutex);
        m_progress->writer = Progress::Writer::Finished;
    }
    m_progress->changed.notify_all();
    co_await m_done;
    Outcome outcome;
    {
        std::lock_guard lock(m_progress->mutex);
        outcome = *m_outcome;
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.matches;
}
