#include "WorkerThread.h"

#include "NetworkError.h"

#include <QEventLoop>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <QCoroFuture>

#include <exception>
#include <memory>

namespace {

// What became of the work on the other thread. It is written before the promise finishes and read after the
// future has finished, which orders the two threads. The exception is not given to QPromise::setException:
// such a future counts as cancelled before it is finished, and awaiting it in that window would block.
struct Outcome
{
    std::exception_ptr error;
};

QCoro::Task<void> drive(std::function<QCoro::Task<void>()> body, Outcome &outcome, QEventLoop &loop)
{
    try {
        co_await body();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    loop.quit();
}

} // namespace

QCoro::Task<void> WorkerThread::run(std::function<QCoro::Task<void>()> body)
{
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> finished = promise->future();
    QThread *thread = QThread::create([body = std::move(body), outcome, promise]() mutable {
        {
            QEventLoop loop;
            QCoro::Task<void> task = drive(std::move(body), *outcome, loop);
            if (!task.isReady())
                loop.exec();
        }
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();

    co_await finished;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

QCoro::Task<void> WorkerThread::call(QObject *context, std::function<void()> function)
{
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> finished = promise->future();
    // The promise travels only inside the queued call: when the call is dropped, the last reference goes with
    // it, and a promise destroyed unfinished cancels its future, which still wakes the waiter.
    QMetaObject::invokeMethod(
        context,
        [function = std::move(function), outcome, promise = std::move(promise)] {
            try {
                function();
            } catch (...) {
                outcome->error = std::current_exception();
            }
            promise->finish();
        },
        Qt::QueuedConnection);

    co_await finished;
    if (finished.isCanceled())
        throw NetworkError(NetworkError::Kind::Cancelled);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}
