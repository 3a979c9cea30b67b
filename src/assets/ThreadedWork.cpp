#include "assets/ThreadedWork.h"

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
    return m_outcome.finished();
}
