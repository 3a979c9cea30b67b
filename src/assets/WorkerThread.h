#pragma once

#include <QCoroTask>

#include <functional>
#include <stop_token>

// Runs a coroutine on a thread of its own, with its own event loop, so that everything it creates (its sockets,
// the files being written) lives and works away from the caller's thread. The await suspends without blocking a
// thread. Every thread started here is known until it has ended, so that the application can stop and join the
// ones still running before it returns from main.
class WorkerThread
{
public:
    WorkerThread() = delete;

    // Runs body on a new thread and finishes when the body has, passing its exception on. By then the body's
    // frame is gone and the thread's event loop has stopped. stop is what stopAll() requests a stop of; body
    // must end soon after it has been requested.
    static QCoro::Task<void> run(std::function<QCoro::Task<void>()> body, std::stop_source stop);

    // Requests a stop of every body still running and waits until their threads have ended. Call it on the
    // thread that started them, for instance once the main event loop has returned.
    static void stopAll();
};
