#!/usr/bin/env bash
# clang-tidy over src/ and tools/ with the checked-in .clang-tidy. It needs clang's view of the build, so it
# configures a tree of its own, build/tidy (the dev preset with clang, without tests). Extra arguments go to
# run-clang-tidy instead, e.g. a file regex: scripts/tidy.sh src/assets/. An argument naming a folder or file of the
# source tree is anchored there, so that it does not also match the generated sources under build/tidy/src/. Exits
# non-zero when a check reports something.
set -euo pipefail
cd "$(dirname "$0")/.."

# No precompiled headers: clang-tidy reads each source as written and would need them built first.
cmake --preset dev -B build/tidy -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
    >/dev/null
given=("$@")
if [[ $# -eq 0 ]]; then
    given=(src/ tools/)
fi
arguments=()
for argument in "${given[@]}"; do
    if [[ $argument != -* && -e $argument ]]; then
        argument="^$PWD/${argument#./}"
    fi
    arguments+=("$argument")
done
run-clang-tidy -quiet -p build/tidy -j "$(nproc)" "${arguments[@]}"
