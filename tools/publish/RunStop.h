#pragma once

#include <atomic>

// When the threads of a run stop reading: once the run is interrupted, or once one of them has failed. Looked at
// before every chunk they read. The interruption is the process's flag, which SIGINT and SIGTERM set: a signal
// handler may set a lock-free atomic, but not request the stop of a std::stop_source (that takes a lock and runs
// callbacks).
class RunStop
{
public:
    explicit RunStop(const std::atomic<bool> &interrupted) : m_interrupted(interrupted) {}

    RunStop(const RunStop &) = delete;
    RunStop &operator=(const RunStop &) = delete;

    bool requested() const
    {
        return m_interrupted.load(std::memory_order_relaxed) || m_halted.load(std::memory_order_relaxed);
    }
    bool interrupted() const { return m_interrupted.load(); }

    // The run has failed: the other threads stop at their next chunk.
    void halt() { m_halted.store(true); }

private:
    const std::atomic<bool> &m_interrupted;
    std::atomic<bool> m_halted = false;
};
