#pragma once

#include "assets/ThreadOutcome.h"

#include <QCoroTask>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

// The thread of a download session: one for the session's life, handed one blocking transfer at a time (a thread
// started for every object cost a pass of many small objects a tenth of its speed). Destroying it stops and joins
// the thread; never destroy it while a run() is awaited.
class TransferThread
{
public:
    TransferThread();

    TransferThread(const TransferThread &) = delete;
    TransferThread &operator=(const TransferThread &) = delete;

    // Runs transfer on the thread and finishes once it has returned there, passing its exception on. What the
    // transfer wrote may be read after it. One at a time; await it on a thread with an event loop.
    QCoro::Task<void> run(std::function<void()> transfer);

private:
    void serve(const std::stop_token &stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    // The transfer handed over and not yet taken, with the outcome its end finishes.
    std::function<void()> m_transfer;
    std::shared_ptr<ThreadOutcome> m_outcome;
    // Last: stopped and joined before the members it uses go. A plain thread: its own end is never awaited, each
    // transfer's is.
    std::jthread m_thread;
};
