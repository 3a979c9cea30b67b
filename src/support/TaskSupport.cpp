#include "TaskSupport.h"

#include "NetworkError.h"
#include "NextSignal.h"

#include <QTimer>

namespace TaskSupport {

void throwIfStopped(const std::stop_token &token)
{
    if (token.stop_requested())
        throw NetworkError(NetworkError::Kind::Cancelled);
}

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token token)
{
    throwIfStopped(token);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    {
        // The stop may be requested on another thread: the timer is only touched on its own thread, where
        // restarting it with no delay makes it fire at the next turn of the loop.
        std::stop_callback onStop(token, [&timer] {
            QMetaObject::invokeMethod(
                &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
        });
        co_await NextSignal(&timer, &QTimer::timeout);
    }
    throwIfStopped(token);
}

} // namespace TaskSupport
