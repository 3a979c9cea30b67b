#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

// Helpers for the main-thread tasks: every operation carries a std::stop_token, and every wait that can
// last takes it, so that stopping the operation ends the wait with NetworkError(Kind::Cancelled).
namespace TaskSupport {

// Throws NetworkError(Kind::Cancelled) when a stop was requested.
void throwIfStopped(const std::stop_token &token);

// Suspends for the duration on the calling thread's event loop. A stop request (from any thread) ends the
// wait at the next turn of that loop with NetworkError(Kind::Cancelled).
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token token);

} // namespace TaskSupport
