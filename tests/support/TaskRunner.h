#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// Runs a main-thread task to its end on a nested event loop, with a hard deadline so that a task that never
// resumes fails the test instead of hanging it.
//
//     const auto outcome = TaskRunner::run(session->send(request, {}, limit));
//     QVERIFY(outcome.finished);
//     const auto error = outcome.errorAs<NetworkError>();   // std::optional<NetworkError>
//     const HttpsResponse &response = *outcome.value;        // when it succeeded
namespace TaskRunner {

template <typename T> struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool finished = false;
    std::optional<Value> value;
    std::exception_ptr error;

    bool succeeded() const { return finished && !error; }

    // The error when it is an E (or derived from it).
    template <typename E> std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {

template <typename T> struct State
{
    Outcome<T> outcome;
    QEventLoop loop;
};

template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->outcome.value.emplace();
        } else {
            state->outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    state->loop.quit();
}

} // namespace detail

template <typename T> Outcome<T> run(QCoro::Task<T> task, std::chrono::milliseconds deadline = std::chrono::seconds(60))
{
    // Shared with the driving coroutine, which may outlive this call when the deadline passes.
    auto state = std::make_shared<detail::State<T>>();
    QCoro::Task<void> driver = detail::drive<T>(std::move(task), state);
    if (!state->outcome.finished) {
        QTimer::singleShot(deadline, &state->loop, [state] { state->loop.quit(); });
        state->loop.exec();
    }
    return state->outcome;
}

} // namespace TaskRunner
