#include "assets/WholeFileDigest.h"

#include "assets/Sha256.h"

WholeFileDigest::WholeFileDigest(qsizetype bufferSize, int bufferCount) : m_sizes(size_t(bufferCount), 0)
{
    m_buffers.reserve(size_t(bufferCount));
    for (int i = 0; i < bufferCount; ++i)
        m_buffers.push_back(std::make_unique_for_overwrite<char[]>(size_t(bufferSize)));
    m_thread = std::jthread([this](const std::stop_token &stop) { run(stop); });
}

char *WholeFileDigest::nextBuffer()
{
    std::unique_lock lock(m_mutex);
    const qint64 count = qint64(m_buffers.size());
    m_changed.wait(lock, [&] { return m_handed - m_consumed < count || m_failure; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    return m_buffers[size_t(m_handed % count)].get();
}

void WholeFileDigest::hand(qsizetype size)
{
    {
        std::lock_guard lock(m_mutex);
        m_sizes[size_t(m_handed % qint64(m_buffers.size()))] = size;
        ++m_handed;
    }
    m_changed.notify_all();
}

QByteArray WholeFileDigest::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_complete = true;
    }
    m_changed.notify_all();
    m_thread.join();
    if (m_failure)
        std::rethrow_exception(m_failure);
    return m_digest;
}

void WholeFileDigest::run(const std::stop_token &stop)
{
    try {
        Sha256 digest;
        const qint64 count = qint64(m_buffers.size());
        for (;;) {
            const char *buffer = nullptr;
            qsizetype size = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, stop, [&] { return m_complete || m_consumed < m_handed; });
                if (stop.stop_requested())
                    return; // abandoned
                if (m_consumed == m_handed)
                    break;
                buffer = m_buffers[size_t(m_consumed % count)].get();
                size = m_sizes[size_t(m_consumed % count)];
            }
            digest.update(buffer, size);
            {
                std::lock_guard lock(m_mutex);
                ++m_consumed;
            }
            m_changed.notify_all();
        }
        m_digest = digest.finalHex();
    } catch (...) {
        {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
        m_changed.notify_all();
    }
}
