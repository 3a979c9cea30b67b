#!/bin/sh
# Builds one libFuzzer target of the assets layer with clang (the project itself builds with GCC, which
# has no libFuzzer) and runs it briefly. Exit code 77 (skipped) when clang's fuzzer runtime is missing.
# Usage: run-fuzzer.sh TARGET SOURCE_DIR WORK_DIR [libFuzzer options]
# From CMake: WORK_DIR/flags.rsp holds the include directories and definitions of the assets library,
# WORK_DIR/sources.rsp the sources of the assets and support libraries, WORK_DIR/libraries.rsp the libraries
# they use beside Qt.
set -eu
target=$1
source_dir=$2
work_dir=$3
shift 3

clangxx=${CLANGXX:-clang++}
command -v "$clangxx" >/dev/null 2>&1 || { echo "run-fuzzer: no $clangxx" >&2; exit 77; }
mkdir -p "$work_dir"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
    > "$work_dir/probe.cpp"
"$clangxx" -fsanitize=fuzzer "$work_dir/probe.cpp" -o "$work_dir/probe" 2>/dev/null \
    || { echo "run-fuzzer: $clangxx cannot link libFuzzer (libclang-rt-14-dev)" >&2; exit 77; }

assets=$source_dir/src/assets
support=$source_dir/src/support
binary=$work_dir/fuzz_$target
# Rebuild only when a source, header or the flags are newer than the fuzzer.
if [ ! -x "$binary" ] || [ -n "$(find "$assets" "$support" "$source_dir/tests/assets/fuzz" "$work_dir"/*.rsp -newer "$binary" \
        \( -name '*.[ch]*' -o -name '*.rsp' \) | head -n 1)" ]; then
    # -fno-sanitize=function: clang 14 cannot emit that check's prologue data for the split parts of a
    # coroutine ("Cannot represent a difference across sections").
    # shellcheck disable=SC2046,SC2086
    "$clangxx" -std=c++20 -fPIC -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize=function \
        -fno-sanitize-recover=undefined \
        @"$work_dir/flags.rsp" "$source_dir/tests/assets/fuzz/fuzz_$target.cpp" @"$work_dir/sources.rsp" \
        @"$work_dir/libraries.rsp" $(pkg-config --libs Qt6Core Qt6Concurrent Qt6Network libcurl) -o "$binary"
fi

corpus=$work_dir/corpus_$target
mkdir -p "$corpus"
case $target in
manifest)
    d=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
    cat > "$corpus/seed.json" <<SEED
{"locale":"tr","localeVersion":"1","uiMode":"native-controls","chunkSize":1048576,"fs":[
{"path":"tiledata.mul","url":"https://cdn.morvane.test/objects/a","length":1048577,
 "chunkHashes":["$d","$d"],"required":true,"sha256":"$d"},
{"path":"Music/a.mp3","url":"u","length":5,"chunkHashes":[],"required":false,"sha256":"$d"},
{"path":"x.ogg","url":"u","length":-1,"chunkHashes":[],"required":false,"sha256":null}]}
SEED
    ;;
relativepath)
    printf 'Music/theme.mp3' > "$corpus/seed1"
    printf 'a/../b' > "$corpus/seed2"
    ;;
esac

"$binary" "$@" "$corpus"
