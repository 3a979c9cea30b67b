#pragma once

#include <QObject>

#include <coroutine>

// Awaits the next emission of one signal: `co_await NextSignal(timer, &QTimer::timeout);`.
// The connection is single-shot, so the coroutine resumes at most once. The sender must outlive the wait
// (a destroyed sender never emits, and the coroutine would never resume): wake a waiting coroutine by
// making the sender emit, never by deleting it.
template <typename Sender, typename Signal> class NextSignal
{
public:
    NextSignal(Sender *sender, Signal signal) : m_sender(sender), m_signal(signal) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            m_sender, m_signal, m_sender, [handle] { handle.resume(); }, Qt::SingleShotConnection);
    }

    void await_resume() const noexcept {}

private:
    Sender *m_sender;
    Signal m_signal;
};
