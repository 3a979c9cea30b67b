#include "support/TaskSupport.h"

#include "support/NetworkError.h"
#include "support/QueuedStop.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>

namespace {

// One call onto another thread. Whoever moves it out of Pending first settles it: the call itself (which then
// runs the function), a stop, or the call being dropped unrun. Only the settling side finishes the promise.
struct ThreadCall
{
    enum class State { Pending, Running, Done, Cancelled };

    std::atomic<State> state{State::Pending};
    std::exception_ptr error; // written before Done is finished, read after the future has finished
    QPromise<void> promise;

    bool settle(State from, State to) { return state.compare_exchange_strong(from, to); }

    void cancel()
    {
        if (settle(State::Pending, State::Cancelled))
            promise.finish();
    }
};

// Travels inside the queued call only: when Qt drops the call unrun, this cancels it.
struct ThreadCallHandle
{
    explicit ThreadCallHandle(std::shared_ptr<ThreadCall> call) : call(std::move(call)) {}
    ThreadCallHandle(ThreadCallHandle &&other) noexcept = default;
    ThreadCallHandle(const ThreadCallHandle &) = delete;
    ~ThreadCallHandle()
    {
        if (call) // not moved from
            call->cancel();
    }

    std::shared_ptr<ThreadCall> call;
};

} // namespace

namespace TaskSupport {

void throwIfStopped(const std::stop_token &token)
{
    if (token.stop_requested())
        throw NetworkError(NetworkError::Kind::Cancelled);
}

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token token)
{
    throwIfStopped(token);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    {
        // Restarting the timer with no delay makes it fire at the next turn of its loop.
        const QueuedStop onStop(token, &timer, [&timer] { timer.start(0); });
        // Awaited as a timer, not through qCoro(&timer, &QTimer::timeout): QCoro's signal awaiter binds the
        // signal's private tag, which Qt passes as a null pointer, to a reference.
        co_await timer;
    }
    throwIfStopped(token);
}

QCoro::Task<void> callOnThreadOf(QObject *context, std::function<void()> function, std::stop_token token)
{
    using State = ThreadCall::State;
    throwIfStopped(token);
    auto call = std::make_shared<ThreadCall>();
    call->promise.start();
    const QFuture<void> finished = call->promise.future();
    QMetaObject::invokeMethod(
        context,
        [function = std::move(function), handle = ThreadCallHandle(call)] {
            ThreadCall &call = *handle.call;
            if (!call.settle(State::Pending, State::Running))
                return;
            try {
                function();
            } catch (...) {
                call.error = std::current_exception();
            }
            call.state = State::Done;
            call.promise.finish();
        },
        Qt::QueuedConnection);
    {
        std::stop_callback onStop(token, [call] { call->cancel(); });
        co_await finished;
    }
    if (call->state == State::Cancelled)
        throw NetworkError(NetworkError::Kind::Cancelled);
    if (call->error)
        std::rethrow_exception(call->error);
}

} // namespace TaskSupport
