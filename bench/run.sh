#!/bin/sh
# Builds one benchmark in the development build tree and runs it.
# Usage: bench/run.sh verify|download|dataset|publish [options of that benchmark]
#   verify    [--dir DIRECTORY] [--size-mib N] [--rounds N]
#   download  [SIZE_MIB] [ROUNDS]
#   dataset   [SMALL_COUNT] [LARGE_MIB] [DELAYS_MS] [ROUNDS]
#   publish   [--dir DIRECTORY] [--size-mib N] [--rounds N]
set -e
case "$1" in
verify | download | dataset | publish) target=bench_$1 ;;
*)
    echo "usage: $0 verify|download|dataset|publish [options of that benchmark]" >&2
    exit 2
    ;;
esac
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# The benchmarks link the test network helpers, so they exist only where tests are built: the dev preset.
(cd "$source_dir" && cmake --preset dev >/dev/null && cmake --build --preset dev --target "$target" >&2)
exec "$source_dir/build/dev/bench/$target" "$@"
