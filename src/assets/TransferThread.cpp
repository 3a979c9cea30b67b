#include "assets/TransferThread.h"

#include <exception>
#include <utility>

TransferThread::TransferThread() : m_thread([this](const std::stop_token &stop) { serve(stop); }) {}

QCoro::Task<void> TransferThread::run(std::function<void()> transfer)
{
    // Shared with the thread, which may still be inside finish() when this await resumes.
    const auto outcome = std::make_shared<ThreadOutcome>();
    {
        const std::lock_guard lock(m_mutex);
        m_transfer = std::move(transfer);
        m_outcome = outcome;
    }
    m_changed.notify_all();
    co_await outcome->finished();
}

void TransferThread::serve(const std::stop_token &stop)
{
    for (;;) {
        std::function<void()> transfer;
        std::shared_ptr<ThreadOutcome> outcome;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, stop, [this] { return bool(m_transfer); });
            if (stop.stop_requested())
                return;
            transfer = std::exchange(m_transfer, {});
            outcome = std::move(m_outcome);
        }
        std::exception_ptr error;
        try {
            transfer();
        } catch (...) {
            error = std::current_exception();
        }
        outcome->finish(std::move(error));
    }
}
