#!/usr/bin/env bash
# Builds the development launcher, starts the local development platform and opens the launcher against it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev

launcher=$root/build/dev/Morvane.app/Contents/MacOS/Morvane
platform=$root/build/dev/devenv/morvane-devplatform
state=$root/build/devstate

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<MSG
run-dev: there is no display to open the launcher window on (DISPLAY and WAYLAND_DISPLAY are unset).
Run this from a desktop session, or under a virtual display:
    xvfb-run -a scripts/run-dev.sh
MSG
    exit 2
fi

if [[ ! -x "$platform" ]]; then
    echo "run-dev: the development platform is not part of this build yet; starting the launcher alone." >&2
    exec "$launcher" "$@"
fi

mkdir -p "$state"
log=$state/devplatform.log
"$platform" --state "$state" --proxy-port-file "$state/proxy-port" >"$log" 2>&1 &
platform_pid=$!
trap 'kill "$platform_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -s "$state/proxy-port" ]] && break
    kill -0 "$platform_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$state/proxy-port" ]] || { echo "run-dev: the development platform did not start; see $log" >&2; exit 1; }
sed -n '1,20p' "$log"

export https_proxy="http://127.0.0.1:$(cat "$state/proxy-port")"
"$launcher" "$@"
