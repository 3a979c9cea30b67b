#pragma once

#include <QObject>

#include <functional>
#include <stop_token>

// A stop can be requested on any thread, but the object it must reach (a reply, a timer, a socket) may only be
// touched on its own. While a QueuedStop lives, a stop of its token queues action onto the thread of context;
// the call is dropped when context is destroyed before it runs. context must outlive the QueuedStop, whose
// destruction unregisters the callback (waiting for one that is running), so declare it after context.
class QueuedStop
{
public:
    QueuedStop(std::stop_token token, QObject *context, std::function<void()> action);

    QueuedStop(const QueuedStop &) = delete;
    QueuedStop &operator=(const QueuedStop &) = delete;

private:
    struct Post
    {
        QObject *context;
        std::function<void()> action;
        void operator()() const;
    };

    std::stop_callback<Post> m_callback;
};
