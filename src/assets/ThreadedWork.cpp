#include "assets/ThreadedWork.h"

#include <QScopeGuard>

#include <exception>

ThreadedWork::ThreadedWork(std::function<void(std::stop_token)> work)
{
    m_thread = std::jthread([this, work = std::move(work)](std::stop_token stop) {
        std::exception_ptr error;
        try {
            work(std::move(stop));
        } catch (...) {
            error = std::current_exception();
        }
        m_outcome.finish(std::move(error));
    });
}

ThreadedWork::~ThreadedWork() = default;

QCoro::Task<void> ThreadedWork::finished()
{
    // Once the outcome is finished the thread has nothing left to do but return: joined either way, so that the
    // thread has ended when this does.
    const auto joined = qScopeGuard([this] { m_thread.join(); });
    co_await m_outcome.finished();
}
