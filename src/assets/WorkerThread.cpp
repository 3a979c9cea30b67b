#include "assets/WorkerThread.h"

#include "assets/ThreadOutcome.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <list>
#include <memory>
#include <mutex>

namespace {

QCoro::Task<void> drive(std::function<QCoro::Task<void>()> body, std::exception_ptr &error, QEventLoop &loop)
{
    try {
        co_await body();
    } catch (...) {
        error = std::current_exception();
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
    // Shared with the thread, which may still be inside finish() when this await resumes.
    auto outcome = std::make_shared<ThreadOutcome>();
    QThread *thread = QThread::create([body = std::move(body), outcome]() mutable {
        std::exception_ptr error;
        {
            QEventLoop loop;
            QCoro::Task<void> task = drive(std::move(body), error, loop);
            if (!task.isReady())
                loop.exec();
        }
        outcome->finish(std::move(error));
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

    co_await outcome->finished();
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
