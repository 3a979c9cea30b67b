#pragma once

#include "support/LauncherError.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

// Runs a main-thread task to its end on a nested event loop, with a hard deadline so that a task that never
// resumes fails the test instead of hanging it.
//
//     const auto outcome = TaskRunner::run(session->send(request, {}, limit));
//     QVERIFY(outcome.finished);
//     const auto error = outcome.errorAs<NetworkError>();   // a FailedWith<NetworkError>
//     QCOMPARE(error->kind(), NetworkError::Kind::TimedOut);  // stops the test, saying what happened, if not one
//     const HttpsResponse &response = *outcome.value;        // when it succeeded
namespace TaskRunner {

// The error of an outcome when it was an E. Testable like an optional; reaching into it when the task did not fail
// with an E stops the test binary with the outcome it really had, instead of reading an empty optional.
template <typename E> class FailedWith
{
public:
    FailedWith(std::optional<E> error, QString actual) : m_error(std::move(error)), m_actual(std::move(actual)) {}

    explicit operator bool() const { return m_error.has_value(); }
    const E *operator->() const { return &checked(); }
    const E &operator*() const { return checked(); }

private:
    const E &checked() const
    {
        if (!m_error)
            qFatal("Expected the task to fail with %s, but it %s", typeid(E).name(), qPrintable(m_actual));
        return *m_error;
    }

    std::optional<E> m_error;
    QString m_actual;
};

template <typename T> struct Outcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool finished = false;
    std::optional<Value> value;
    std::exception_ptr error;

    bool succeeded() const { return finished && !error; }

    // The error when it is an E (or derived from it).
    template <typename E> FailedWith<E> errorAs() const
    {
        if (!error)
            return {std::nullopt, describe()};
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return {e, describe()};
        } catch (...) {
            return {std::nullopt, describe()};
        }
    }

    // What happened, for a failure message.
    QString describe() const
    {
        if (!finished)
            return QStringLiteral("did not finish");
        if (!error)
            return QStringLiteral("succeeded");
        try {
            std::rethrow_exception(error);
        } catch (const LauncherError &e) {
            return QStringLiteral("failed with %1: %2").arg(QString::fromLatin1(typeid(e).name()), e.description());
        } catch (const std::exception &e) {
            return QStringLiteral("failed with %1: %2")
                .arg(QString::fromLatin1(typeid(e).name()), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            return QStringLiteral("failed with an exception of unknown type");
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
