#include "GrowingFileVerification.h"

#include "AssetContent.h"
#include "OpenFileReader.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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
            m_progress->changed.wait(
                lock, [&] { return m_progress->size - m_offset >= size || m_progress->writer != Writer::Writing; });
            if (m_progress->writer == Writer::Abandoned)
                return 0;
        }
        // Opened once there is something to read: the writer may not have created the file before that.
        if (!m_file)
            m_file.emplace(m_location);
        const qint64 received = m_file->read(buffer, size);
        m_offset += received;
        return received;
    }

private:
    std::shared_ptr<Progress> m_progress;
    QString m_location;
    std::optional<OpenFileReader> m_file;
    qint64 m_offset = 0;
};

GrowingFileVerification::GrowingFileVerification(QString location, DesktopAsset asset, qint64 chunkSize)
    : m_progress(std::make_shared<Progress>())
{
    auto verify = [progress = m_progress, location = std::move(location), asset = std::move(asset),
                   chunkSize](QPromise<bool> &promise) {
        try {
            Reader reader(progress, location);
            // The content check ends with a read past the announced length, which waits for the writer's end; the
            // type and size are then those of the finished file, as matches tests them.
            promise.addResult(AssetContent::matches(reader, asset, chunkSize) &&
                              OpenFileReader::isRegularFile(location, asset.length));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    };
    // Through a promise, so that awaiting the answer rethrows the reader's own error rather than Qt's wrapper.
    m_answer = QtConcurrent::run(QThreadPool::globalInstance(), std::move(verify));
}

GrowingFileVerification::~GrowingFileVerification()
{
    {
        std::lock_guard lock(m_progress->mutex);
        if (m_progress->writer == Progress::Writer::Writing)
            m_progress->writer = Progress::Writer::Abandoned;
    }
    m_progress->changed.notify_all();
}

void GrowingFileVerification::grown(qint64 size)
{
    {
        std::lock_guard lock(m_progress->mutex);
        m_progress->size = size;
    }
    m_progress->changed.notify_all();
}

QCoro::Task<bool> GrowingFileVerification::finish()
{
    {
        std::lock_guard lock(m_progress->mutex);
        m_progress->writer = Progress::Writer::Finished;
    }
    m_progress->changed.notify_all();
    co_return co_await m_answer;
}
