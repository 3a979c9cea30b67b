#include "assets/WorkerThread.h"

#include <QEventLoop>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <QCoroFuture>

#include <exception>
#include <list>
#include <memory>
#include <mutex>

namespace {

// What became of the work on the other thread: written before the promise finishes, read once the future has
// finished, both under the outcome's mutex (Qt's ordering of the two lies where ThreadSanitizer cannot see it). Not
// given to QPromise::setException, for the reason ThreadedWork.h gives.
struct Outcome
{
    std::mutex mutex;
    std::exception_ptr error;
};

QCoro::Task<void> drive(std::function<QCoro::Task<void>()> body, Outcome &outcome, QEventLoop &loop)
{
    try {
        co_await body();
    } catch (...) {
        const std::lock_guard lock(outcome.mutex);
        outcome.error = std::current_exception();
    }
    loop.quit();
}

// The threads started and not yet seen to end. An entry leaves when its thread's finished signal reaches the
// starting thread, which also deletes the thread object then; until that, stopAll() may wait on it.
struct Running
{
    QThread *thread;
    std::stop_source stop;
};

std::mutex runningMutex;
std::list<Running> running;

} // namespace

QCoro::Task<void> WorkerThread::run(std::function<QCoro::Task<void>()> body, std::stop_source stop)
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
    {
        const std::lock_guard lock(runningMutex);
        running.push_back({thread, std::move(stop)});
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            const std::lock_guard lock(runningMutex);
            running.remove_if([thread](const Running &entry) { return entry.thread == thread; });
        }
        thread->deleteLater();
    });
    thread->start();

    co_await finished;
    std::exception_ptr error;
    {
        const std::lock_guard lock(outcome->mutex);
        error = outcome->error;
    }
    if (error)
        std::rethrow_exception(error);
}

void WorkerThread::stopAll()
{
    std::list<Running> snapshot;
    {
        const std::lock_guard lock(runningMutex);
        snapshot = running;
    }
    for (Running &entry : snapshot)
        entry.stop.request_stop();
    // The thread objects stay alive meanwhile: only this thread, busy here, would delete them.
    for (const Running &entry : snapshot)
        entry.thread->wait();
}
