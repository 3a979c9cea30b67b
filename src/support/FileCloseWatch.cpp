#include "support/FileCloseWatch.h"

#include <morvane/SystemFeatures.h>

#include <cerrno>
#include <unistd.h>

// Closes are watched where both inotify and ppoll are offered.
#define MORVANE_WATCH_CLOSES (MORVANE_USE_INOTIFY && MORVANE_USE_PPOLL)

#if MORVANE_WATCH_CLOSES
#include <poll.h>
#include <sys/inotify.h>
#else
#include <sys/select.h>
#endif

namespace {

#if !MORVANE_WATCH_CLOSES
// Without a report of the holder's end, how long a waiter sleeps between tries: short beside a run that holds a
// site for seconds at least, long enough to cost nothing while it waits.
constexpr long retryNanoseconds = 50'000'000;
#endif

} // namespace

FileCloseWatch::FileCloseWatch([[maybe_unused]] const QByteArray &path)
{
#if MORVANE_WATCH_CLOSES
    m_closes.reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    m_valid = m_closes.isValid() &&
              ::inotify_add_watch(m_closes.get(), path.constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0;
#else
    m_valid = true;
#endif
}

bool FileCloseWatch::wait(const sigset_t &unblocked)
{
#if MORVANE_WATCH_CLOSES
    pollfd ready = {m_closes.get(), POLLIN, 0};
    if (::ppoll(&ready, 1, nullptr, &unblocked) < 0 && errno != EINTR)
        return false;
    char events[4096];
    while (::read(m_closes.get(), events, sizeof events) > 0) {
    }
    return true;
#else
    const timespec retry = {0, retryNanoseconds};
    return ::pselect(0, nullptr, nullptr, nullptr, &retry, &unblocked) >= 0 || errno == EINTR;
#endif
}
