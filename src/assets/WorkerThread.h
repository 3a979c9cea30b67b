#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

// Runs a coroutine on a thread of its own, with its own event loop, so that everything it creates (an HTTPS
// session, its replies, the files being written) lives and works away from the caller's thread; and lets
// that coroutine call back into the caller's thread. Both awaits suspend without blocking a thread.
class WorkerThread
{
public:
    WorkerThread() = delete;

    // Runs body on a new thread and finishes when the body has, passing its exception on. By then the body's
    // frame is gone and the thread's event loop has stopped; the thread deletes itself once it has ended.
    static QCoro::Task<void> run(std::function<QCoro::Task<void>()> body);

    // Calls function on the thread of context (from any thread) and finishes when it has returned, passing
    // its exception on. When context is destroyed before the call is made, the call is dropped and the
    // wait ends with NetworkError Cancelled.
    static QCoro::Task<void> call(QObject *context, std::function<void()> function);
};
