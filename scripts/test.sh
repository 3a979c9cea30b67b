#!/usr/bin/env bash
# Installs what the build needs, builds the development and player presets and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The player build whose Debian package tst_package checks; configured before the development build, which
# registers that test only when it finds it. Placeholder hosts unless a player build is already configured.
if [[ -f build/release/CMakeCache.txt ]]; then
    cmake --preset release >/dev/null
else
    cmake --preset release -DMORVANE_ORIGIN=https://platform.example.com -DMORVANE_CONTENT_HOST=cdn.example.com \
        >/dev/null
fi
cmake --preset dev >/dev/null
cmake --build --preset dev
cmake --build --preset release
ctest --preset dev --parallel "$(nproc)" "$@"
