#include "assets/GrowingFileVerification.h"

#include "assets/AssetContent.h"
#include "assets/OpenFileReader.h"

#include <optional>

// Reads no further than the writer has written: it waits until the bytes it asks for are written or the writer
// is done. Once the writer is done it reads the file as it stands, so the end of the file is the real one. A stop
// (the verification dropped unfinished) ends every read with nothing.
class GrowingFileVerification::Reader : public AssetReader
{
public:
    Reader(GrowingFileVerification &verification, const std::stop_token &stop)
        : m_verification(verification), m_stop(stop)
    {
    }

    qint64 read(char *buffer, qint64 size) override
    {
        {
            std::unique_lock lock(m_verification.m_mutex);
            // Wakes when all the bytes asked for are there (a chunk's worth, as the verification asks for the rest of
            // a chunk), not at every write.
            const auto ready = [&] { return m_verification.m_size - m_offset >= size || m_verification.m_writerDone; };
            m_verification.m_readerWaiting = !ready();
            m_verification.m_changed.wait(lock, m_stop, ready);
            m_verification.m_readerWaiting = false;
            if (m_stop.stop_requested())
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
            m_file.emplace(m_verification.m_location);
        return *m_file;
    }

    GrowingFileVerification &m_verification;
    const std::stop_token &m_stop;
    std::optional<OpenFileReader> m_file;
    qint64 m_offset = 0;
};

GrowingFileVerification::GrowingFileVerification(QString location, DesktopAsset asset, qint64 chunkSize)
    : m_location(std::move(location)), m_asset(std::move(asset)), m_chunkSize(chunkSize),
      m_work([this](const std::stop_token &stop) { verify(stop); })
{
}

void GrowingFileVerification::verify(const std::stop_token &stop)
{
    Reader reader(*this, stop);
    // The content check ends with a read past the announced length, which waits for the writer's end; the type and
    // size are then those of the finished file, as matches tests them.
    m_matches =
        AssetContent::matches(reader, m_asset, m_chunkSize) && reader.openedFileIsRegularOfLength(m_asset.length);
}

void GrowingFileVerification::grown(qint64 size)
{
    {
        const std::lock_guard lock(m_mutex);
        m_size = size;
    }
    m_changed.notify_all();
}

bool GrowingFileVerification::waitingForWriter() const
{
    const std::lock_guard lock(m_mutex);
    return m_readerWaiting;
}

QCoro::Task<bool> GrowingFileVerification::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_writerDone = true;
    }
    m_changed.notify_all();
    co_await m_work.finished();
    co_return m_matches;
}
