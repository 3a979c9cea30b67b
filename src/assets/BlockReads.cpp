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

void BlockReads::start(Buffer buffer, qint64 length, Extent extent)
{
    {
        std::lock_guard lock(m_mutex);
        m_buffer = std::move(buffer);
        m_length = length;
        m_extent = extent;
        m_state = State::Started;
    }
    if (m_timing == Timing::Ahead)
        m_changed.notify_all();
}

BlockReads::Block BlockReads::take()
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
    return m_block;
}

void BlockReads::readClaimed()
{
    Buffer buffer;
    qint64 length = 0;
    Extent extent = Extent::Whole;
    {
        std::lock_guard lock(m_mutex);
        buffer = std::move(m_buffer);
        length = m_length;
        extent = m_extent;
    }
    Block block;
    std::exception_ptr failure;
    try {
        char *const data = buffer();
        block = {data, extent == Extent::Whole ? readWhole(m_reader, data, length) : m_reader.read(data, length)};
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        m_block = block;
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
