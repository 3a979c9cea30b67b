/*
 * Forwards a stop request to an object's thread as a queued call.
 */
#include "support/QueuedStop.h"

QueuedStop::QueuedStop(std::stop_token token, QObject *context, std::function<void()> action)
    : m_callback(std::move(token), Post{context, std::move(action)})
{
}

void QueuedStop::Post::operator()() const
{
    // Queued even on context's own thread, so action never runs inside request_stop() or, for an
    // already stopped token, inside the constructor.
    QMetaObject::invokeMethod(context, action, Qt::QueuedConnection);
}
