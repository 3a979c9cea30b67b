// Start-time benchmark: the time from starting a program to its window being mapped on an X display, for the
// launcher against a minimal Qt Widgets window of the same size (bench_minimal_window), taking turns.
//
//     bench_start ROUNDS LAUNCHER [MINIMAL_WINDOW]
//
// Run it on a display of its own (bench/start.sh starts Xvfb): the mapping is seen as the X server reports it
// (a MapNotify of a top-level window, watched on the root window), not by polling. Each program is stopped once
// its window is mapped. Prints each round, the medians and the ratio launcher/minimal against the goal.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr double goal = 1.5;
constexpr int timeoutMs = 30000;

double nowMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds from the start of program to the mapping of its first top-level window; negative on failure.
double timeToMap(xcb_connection_t *connection, const std::string &program)
{
    // Whatever an earlier round left in the queue is not this round's window.
    while (xcb_generic_event_t *stale = xcb_poll_for_event(connection))
        std::free(stale);

    const double start = nowMs();
    pid_t child = 0;
    char *arguments[] = {const_cast<char *>(program.c_str()), nullptr};
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return -1;
    }
    double mapped = -1;
    pollfd watch = {xcb_get_file_descriptor(connection), POLLIN, 0};
    while (mapped < 0 && nowMs() - start < timeoutMs) {
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                break;
            poll(&watch, 1, 100);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            mapped = nowMs() - start;
        std::free(event);
    }
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (mapped < 0)
        std::fprintf(stderr, "%s mapped no window within %d s\n", program.c_str(), timeoutMs / 1000);
    return mapped;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS LAUNCHER [MINIMAL_WINDOW]\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const std::string launcher = argv[2];
    std::string minimal = argc > 3 ? argv[3] : std::string();
    if (minimal.empty()) {
        // Beside this program, as the build puts it.
        const std::string self = argv[0];
        minimal = self.substr(0, self.find_last_of('/') + 1) + "bench_minimal_window";
    }

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display (set DISPLAY; bench/start.sh starts one)\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> launcherMs;
    std::vector<double> minimalMs;
    for (int round = 1; round <= rounds; ++round) {
        // Taking turns, and each round the other one first, so that neither always finds the caches warmer.
        const bool launcherFirst = round % 2 == 1;
        double times[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool isLauncher = (turn == 0) == launcherFirst;
            times[isLauncher ? 0 : 1] = timeToMap(connection, isLauncher ? launcher : minimal);
        }
        if (times[0] < 0 || times[1] < 0)
            return 1;
        launcherMs.push_back(times[0]);
        minimalMs.push_back(times[1]);
        std::printf("round %d: launcher %.0f ms, minimal window %.0f ms\n", round, times[0], times[1]);
        std::fflush(stdout);
    }
    const double launcherMedian = median(launcherMs);
    const double minimalMedian = median(minimalMs);
    std::printf("start to window mapped, median of %d rounds: launcher %.0f ms, minimal window %.0f ms, ratio "
                "launcher/minimal %.2f (goal <= %.1f)\n",
                rounds, launcherMedian, minimalMedian, launcherMedian / minimalMedian, goal);
    xcb_disconnect(connection);
    return 0;
}
