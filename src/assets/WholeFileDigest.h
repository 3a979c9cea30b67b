#pragma once

#include <QByteArray>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// The SHA-256 of a whole file, computed on a thread of its own while the caller hashes the same bytes
// chunk by chunk. The caller fills the buffers of a small ring and hands each over; a buffer comes
// back once the digest has consumed it, so memory stays at bufferCount buffers. The caller waits for the digest's
// thread (finish() or the destructor), so nothing else needs to know of it.
class WholeFileDigest
{
public:
    WholeFileDigest(qsizetype bufferSize, int bufferCount);
    // Abandons whatever is still queued (a stop of the thread) and waits for the thread.
    ~WholeFileDigest() = default;
    WholeFileDigest(const WholeFileDigest &) = delete;
    WholeFileDigest &operator=(const WholeFileDigest &) = delete;

    // The next buffer of the ring (bufferSize bytes), waiting until the digest is done with it. The
    // caller may keep reading it after handing it over, until it asks for another one.
    char *nextBuffer();
    // Hands over the buffer last returned by nextBuffer, filled with size bytes.
    void hand(qsizetype size);
    // Waits until every handed buffer is consumed; the digest text (64 lower-case hexadecimal digits).
    QByteArray finish();

private:
    void run(const std::stop_token &stop);

    std::vector<std::unique_ptr<char[]>> m_buffers;
    std::vector<qsizetype> m_sizes;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    qint64 m_handed = 0;
    qint64 m_consumed = 0;
    bool m_complete = false;
    // Written on the digest's thread; read under the mutex or once the thread has been joined.
    QByteArray m_digest;
    std::exception_ptr m_failure;
    // Last: the thread ends before the members it uses go.
    std::jthread m_thread;
};
