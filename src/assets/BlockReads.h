#pragma once

#include "assets/AssetReader.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

// The reads of a file's blocks, front to back, each started before it is taken. In turn, a read happens when it
// is taken, on the caller's thread. Ahead, a thread of this object's own takes it up as soon as it is started, so
// that the caller hashes one block while the next is read; a read that thread has not begun yet when it is taken
// is done by the caller at once rather than waited for (the first one, while the thread is still starting). The
// caller starts at most one read before taking it and chooses its buffer: how far reading runs ahead and what
// memory it uses are the caller's to decide.
class BlockReads
{
public:
    enum class Timing { InTurn, Ahead };
    // How much one read brings: length bytes, or fewer only at the end of the file (Whole); or what a single read
    // of at most length bytes returns (Single).
    enum class Extent { Whole, Single };

    BlockReads(AssetReader &reader, Timing timing);
    // A read in progress runs to its end and what it brought is dropped; waits for the thread.
    ~BlockReads();
    BlockReads(const BlockReads &) = delete;
    BlockReads &operator=(const BlockReads &) = delete;

    // Where a read puts its bytes: asked for by whichever thread does the read, just before it reads, so that
    // waiting for a buffer to come free is that thread's wait. It may throw; the read then fails with that error.
    using Buffer = std::function<char *()>;
    // The bytes a read brought: fewer than asked for only at the end of the file.
    struct Block
    {
        const char *data = nullptr;
        qint64 size = 0;
    };

    // Starts reading into the buffer, which belongs to the read until take() has returned. One read at a time.
    void start(Buffer buffer, qint64 length, Extent extent);
    // Waits for the read started last; throws its FileSystemError.
    Block take();

private:
    enum class State { Idle, Started, Reading, Done };

    // Reads what start() asked for, which the caller of this has claimed (Reading).
    void readClaimed();
    void run(std::stop_token stop);

    AssetReader &m_reader;
    const Timing m_timing;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    State m_state = State::Idle;
    Buffer m_buffer;
    qint64 m_length = 0;
    Extent m_extent = Extent::Whole;
    Block m_block;
    std::exception_ptr m_failure;
    // Last: it starts once everything it uses exists, and is stopped and joined before any of that goes.
    std::jthread m_thread;
};
