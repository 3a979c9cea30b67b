#pragma once

#include "assets/ThreadOutcome.h"

#include <QCoroTask>

#include <functional>
#include <stop_token>
#include <thread>

// Blocking work (reading a file as it grows) on a std::jthread of its own, whose end a
// coroutine awaits without blocking its thread. The work gets the thread's stop token, and its owner never
// outlives it: destroying a ThreadedWork requests that stop and joins the thread. See src/assets/README.md for
// where it is used.
class ThreadedWork
{
public:
    // Starts work at once.
    explicit ThreadedWork(std::function<void(std::stop_token)> work);
    // Requests a stop (unless the work has ended) and waits for the thread.
    ~ThreadedWork();

    ThreadedWork(const ThreadedWork &) = delete;
    ThreadedWork &operator=(const ThreadedWork &) = delete;

    // Finishes once the work has returned, passing its exception on; await it once, on a thread with an event
    // loop. Whatever the work wrote may be read after it (the outcome orders the two threads); the thread itself
    // is joined by the destructor.
    QCoro::Task<void> finished();

private:
    ThreadOutcome m_outcome;
    // Last: started once the rest exists, joined before the rest goes.
    std::jthread m_thread;
};
