#pragma once

#include <QCoroTask>

#include <QObject>

#include <chrono>
#include <functional>
#include <stop_token>

// Helpers for the main-thread tasks: every operation carries a std::stop_token, and every wait that can
// last takes it, so that stopping the operation ends the wait with NetworkError(Kind::Cancelled).
//
// GCC 12 and temporaries in coroutines: it may destroy a lambda converted to a std::function temporary inside a
// co_await expression before the awaited call is done with it, miscompiles a braced initialiser with string literals
// there (a QJsonObject's), and cannot build such braced lists anywhere in a coroutine ("array used as initializer").
// So what a co_await expression is handed is built first, as a named local (or, for the braced lists, by a plain
// function outside the coroutine); the places that do so say "named first" and refer here.
namespace TaskSupport {

// Throws NetworkError(Kind::Cancelled) when a stop was requested.
void throwIfStopped(const std::stop_token &token);

// Suspends for the duration on the calling thread's event loop. A stop request (from any thread) ends the
// wait at the next turn of that loop with NetworkError(Kind::Cancelled).
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token token);

// Calls function on the thread of context (the caller is on another thread with an event loop) and finishes
// once it has returned there, passing its exception on. The wait ends with NetworkError(Kind::Cancelled), and
// function is not called any more, when token is stopped first (the thread of context may never turn its loop
// again, as when the application is quitting) or when context is destroyed before the call is made. A call
// already running is let finish.
QCoro::Task<void> callOnThreadOf(QObject *context, std::function<void()> function, std::stop_token token);

} // namespace TaskSupport
