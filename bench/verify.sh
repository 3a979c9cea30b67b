#!/bin/sh
# Builds and runs the verification benchmark in its own build directory.
# Usage: bench/verify.sh [bench_verify options, e.g. --dir /var/tmp --size-mib 1100 --rounds 5]
set -e
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${MORVANE_BENCH_BUILD_DIR:-$source_dir/build/bench}
cmake --preset release -B "$build_dir" -DMORVANE_ORIGIN=https://platform.morvane.test \
    -DMORVANE_CONTENT_HOST=cdn.morvane.test >/dev/null
cmake --build "$build_dir" --target bench_verify
"$build_dir/bench/bench_verify" "$@"
