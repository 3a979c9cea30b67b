#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset, clang) and runs one for the given number of seconds from its corpus
# in tests/data/fuzz/<target>; new inputs go to build/fuzz/tests/fuzz/corpus/<target>, a crashing input to
# build/fuzz/tests/fuzz/. Usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options]
# Targets: manifest, relativepath, canonicaljson, launchconfiguration.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options]}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
[[ -d tests/data/fuzz/$target ]] || { echo "fuzz: no target '$target' (see tests/data/fuzz/)" >&2; exit 2; }

[[ -f build/fuzz/CMakeCache.txt ]] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target"
work=build/fuzz/tests/fuzz
mkdir -p "$work/corpus/$target"
exec "$work/fuzz_$target" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$work/" "$@" \
    "$work/corpus/$target" "tests/data/fuzz/$target"
