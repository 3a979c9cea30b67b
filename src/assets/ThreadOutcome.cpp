#include "assets/ThreadOutcome.h"

#include <QCoroFuture>

#include <utility>

ThreadOutcome::ThreadOutcome()
{
    m_promise.start();
    m_future = m_promise.future();
}

void ThreadOutcome::finish(std::exception_ptr error)
{
    {
        const std::lock_guard lock(m_mutex);
        m_error = std::move(error);
    }
    m_promise.finish();
}

QCoro::Task<void> ThreadOutcome::finished()
{
    co_await m_future;
    std::exception_ptr error;
    {
        const std::lock_guard lock(m_mutex);
        error = m_error;
    }
    if (error)
        std::rethrow_exception(error);
}
