#include "assets/ThreadedWork.h"

#include <QCoroFuture>
#include <QPromise>

ThreadedWork::ThreadedWork(std::function<void(std::stop_token)> work)
{
    QPromise<void> promise;
    promise.start();
    m_done = promise.future();
    m_thread = std::jthread([this, work = std::move(work), promise = std::move(promise)](std::stop_token stop) mutable {
        try {
            work(std::move(stop));
        } catch (...) {
            m_error = std::current_exception();
        }
        promise.finish();
    });
}

ThreadedWork::~ThreadedWork() = default;

QCoro::Task<void> ThreadedWork::finished()
{
    co_await m_done;
    // The thread has nothing left to do but return. Joining it orders everything the work wrote before what the
    // awaiting thread reads next, also for ThreadSanitizer, which cannot see the future's ordering inside Qt.
    m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
}
