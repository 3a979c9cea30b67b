#!/usr/bin/env bash
# Installs what the build needs, builds the development, player, fuzz and portable presets and runs every test.
# The layers of src/ and their portability are checked first; in CI (CI set to true) warnings are errors and the
# formatting is checked too.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
ci=false
[[ ${CI:-} == true ]] && ci=true
if $ci; then
    scripts/format.sh
fi
scripts/check-layers.sh
scripts/check-portable.sh
# Warnings are errors only in CI: a developer's build goes on past a warning from a newer compiler.
strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)
$ci && strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)

# The player build whose Debian package tst_package checks, and the fuzz build whose targets run briefly in the
# suite; both configured before the development build, which registers those tests only when it finds them.
# Placeholder hosts unless a player build is already configured.
if [[ -f build/release/CMakeCache.txt ]]; then
    cmake --preset release "${strict[@]}" >/dev/null
else
    cmake --preset release -DMORVANE_ORIGIN=https://platform.example.com -DMORVANE_CONTENT_HOST=cdn.example.com \
        "${strict[@]}" >/dev/null
fi
cmake --preset fuzz >/dev/null
# The POSIX fallbacks that macOS takes, with clang: only the libraries and tests that reach them.
cmake --preset portable "${strict[@]}" >/dev/null
# CI compiles the development build less optimised and without debug information (the ci preset): nobody debugs
# its binaries, and the two made up about half of each test's compile.
preset=dev
$ci && preset=ci
cmake --preset "$preset" "${strict[@]}" >/dev/null
cmake --build --preset "$preset"
cmake --build --preset release
cmake --build --preset fuzz
cmake --build --preset portable
# Most tests spend their time waiting for their servers, processes and timers rather than on a processor.
ctest --preset "$preset" --parallel "$(($(nproc) * 3))" "$@"
ctest --preset portable --parallel "$(($(nproc) * 3))"
