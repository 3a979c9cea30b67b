#include "assets/BlockReads.h"

#include <utility>

namespace {

// Each read asks for exactly the bytes still missing; the end of the file ends it early.
qint64 readWhole(AssetReader &reader, char *buffer, qint64 length)
{
    qint64 filled = 0;
    while (filled < length) {
        const qint64 received = reader.read(buffer + filled, length - filled);
        if (received == 0)
            break;
        filled += received;
    }
    return filled;
}

} // namespace

BlockReads::BlockReads(AssetReader &reader, Timing timing) : m_reader(reader), m_timing(timing)
{
    if (m_timing == Timing::Ahead)
        m_thread = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

BlockReads::~BlockReads() = default;

void BlockReads::start(char *buffer, qint64 length, Extent extent)
{
    {
        std::lock_guard lock(m_mutex);
        m_buffer = buffer;
        m_length = length;
        m_extent = extent;
        m_state = State::Started;
    }
    if (m_timing == Timing::Ahead)
        m_changed.notify_all();
}

qint64 BlockReads::take()
{
    std::unique_lock lock(m_mutex);
    if (m_state == State::Started) {
        m_state = State::Reading;
        lock.unlock();
        readClaimed();
        lock.lock();
    }
    m_changed.wait(lock, [this] { return m_state == State::Done; });
    m_state = State::Idle;
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    return m_received;
}

void BlockReads::readClaimed()
{
    char *buffer = nullptr;
    qint64 length = 0;
    Extent extent = Extent::Whole;
    {
        std::lock_guard lock(m_mutex);
        buffer = m_buffer;
        length = m_length;
        extent = m_extent;
    }
    qint64 received = 0;
    std::exception_ptr failure;
    try {
        received = extent == Extent::Whole ? readWhole(m_reader, buffer, length) : m_reader.read(buffer, length);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        m_received = received;
        m_failure = failure;
        m_state = State::Done;
    }
    m_changed.notify_all();
}

void BlockReads::run(std::stop_token stop)
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // A read started just before the stop is dropped unread.
            if (!m_changed.wait(lock, stop, [this] { return m_state == State::Started; }) || stop.stop_requested())
                return;
            m_state = State::Reading;
        }
        readClaimed();
    }
}
