#!/usr/bin/env bash
# Builds the development launcher and starts the local development platform. With a display it opens the
# launcher window against the platform; without one it runs the desktop probe end to end instead (sign-in
# with the demo account, game data download, the stand-in client's character screen, sign-out), so that the
# whole system can be seen working either way.
#
# MORVANE_BUILD_DIR builds into another tree than build/dev (for example a second checkout's side tree).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${MORVANE_BUILD_DIR:-build/dev}
case "$build" in /*) ;; *) build=$root/$build ;; esac

scripts/install-deps.sh
cmake --preset dev -B "$build" >/dev/null
# What this command runs; scripts/test.sh builds everything.
cmake --build "$build" --target Morvane morvane-devplatform morvane-cuo

launcher=$build/Morvane.app/Contents/MacOS/Morvane
platform=$build/devenv/morvane-devplatform
# The dev preset trusts the CA of this state folder (see CMakePresets.json).
state=$root/build/devstate
demo_user=demo
demo_password=morvane-demo-2026

display=yes
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    display=no
fi

mkdir -p "$state"
log=$state/devplatform.log
rm -f "$state/proxy-port"
"$platform" --state "$state" --proxy-port-file "$state/proxy-port" \
    --demo-user "$demo_user" --demo-password "$demo_password" >"$log" 2>&1 &
platform_pid=$!
work=
cleanup() {
    kill "$platform_pid" 2>/dev/null || true
    [[ -z "$work" ]] || rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 300); do
    [[ -s "$state/proxy-port" ]] && break
    kill -0 "$platform_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$state/proxy-port" ]] || { echo "run-dev: the development platform did not start; see $log" >&2; exit 1; }
export https_proxy="http://127.0.0.1:$(cat "$state/proxy-port")"

if [[ $display == yes ]]; then
    sed -n '1,20p' "$log"
    "$launcher" "$@"
    exit
fi

cat >&2 <<MSG
run-dev: there is no display to open the launcher window on (DISPLAY and WAYLAND_DISPLAY are unset).
Running the desktop probe instead: the demo account ($demo_user) signs in, the game data is downloaded into
a fresh folder, the stand-in client reaches its character screen and the sign-out closes its connection.
To see the window on this machine:  xvfb-run -a scripts/run-dev.sh
MSG
data=$build/probe-data
rm -rf "$data"
mkdir -p "$data"
work=$(mktemp -d)
printf '{"identity":"%s","password":"%s"}' "$demo_user" "$demo_password" |
    MORVANE_DATA_DIRECTORY=$data CLASSICUO_PLATFORM_PROBE=$work/character-screen "$launcher" --probe
