#!/usr/bin/env bash
# Start-time benchmark: the player build's launcher against a minimal Qt Widgets window, from process start to
# the window mapped, on a virtual X display of its own. Usage: bench/start.sh [ROUNDS] (default 9).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}

# The player build, configured with placeholder hosts unless it is configured already (as scripts/test.sh does).
if [[ ! -f build/release/CMakeCache.txt ]]; then
    cmake --preset release -DMORVANE_ORIGIN=https://platform.example.com -DMORVANE_CONTENT_HOST=cdn.example.com \
        >/dev/null
fi
cmake --build --preset release --target Morvane >&2
cmake --preset dev >/dev/null
cmake --build --preset dev --target bench_start bench_minimal_window >&2

display=
for number in $(seq 90 120); do
    if [[ ! -e /tmp/.X11-unix/X$number && ! -e /tmp/.X$number-lock ]]; then
        display=:$number
        break
    fi
done
[[ -n $display ]] || { echo "start.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.05
done

# Qt wants a private runtime folder and says so on every start without one.
runtime=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true; rm -rf "$runtime"' EXIT
# A desktop session has a D-Bus session bus, which Qt's accessibility bridge connects to when a window's widgets
# first change: without one, libdbus tries to start a bus for every program, a cost no player's desktop has.
# Both programs run on the same bus.
DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime dbus-run-session -- build/dev/bench/bench_start "$rounds" \
    build/release/Morvane.app/Contents/MacOS/Morvane build/dev/bench/bench_minimal_window
