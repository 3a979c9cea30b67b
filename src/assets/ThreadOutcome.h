#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <mutex>

// The end of work done on another thread, for a coroutine to await without blocking its own: the working thread
// finishes it once, with the work's exception if it threw, and the await passes that exception on. The exception is
// kept here, not given to QPromise::setException: such a future counts as cancelled before it is finished, and
// awaiting it in that window would block. Both sides take the outcome's mutex, so that what the work wrote before
// finish() is ordered before what the awaiting side reads after the await, also for ThreadSanitizer, which cannot
// see the future's own ordering inside Qt. The outcome must outlive the working thread's finish() call.
class ThreadOutcome
{
public:
    ThreadOutcome();

    ThreadOutcome(const ThreadOutcome &) = delete;
    ThreadOutcome &operator=(const ThreadOutcome &) = delete;

    // On the working thread, once its work has ended.
    void finish(std::exception_ptr error = nullptr);
    // Await once, on a thread with an event loop.
    QCoro::Task<void> finished();

private:
    QPromise<void> m_promise;
    QFuture<void> m_future;
    std::mutex m_mutex;
    std::exception_ptr m_error;
};
