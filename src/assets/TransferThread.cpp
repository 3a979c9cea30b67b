#include "assets/TransferThread.h"

#include <QCoroFuture>

#include <utility>

TransferThread::TransferThread() : m_thread([this](const std::stop_token &stop) { serve(stop); }) {}

QCoro::Task<void> TransferThread::run(std::function<void()> transfer)
{
    QPromise<void> promise;
    promise.start();
    const QFuture<void> done = promise.future();
    {
        const std::lock_guard lock(m_mutex);
        m_transfer = std::move(transfer);
        m_promise = std::move(promise);
    }
    m_changed.notify_all();
    co_await done;
    // Taken after the thread took it once the transfer had returned: what the transfer wrote is ordered before what
    // this thread reads next, also for ThreadSanitizer, which cannot see the future's own ordering inside Qt.
    const std::lock_guard lock(m_mutex);
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, {}));
}

void TransferThread::serve(const std::stop_token &stop)
{
    for (;;) {
        std::function<void()> transfer;
        QPromise<void> promise;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, stop, [this] { return bool(m_transfer); });
            if (stop.stop_requested())
                return;
            transfer = std::exchange(m_transfer, {});
            promise = std::move(m_promise);
        }
        std::exception_ptr error;
        try {
            transfer();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_error = error;
        }
        promise.finish();
    }
}
