#!/bin/sh
# Builds and runs the redraw benchmark, then counts under callgrind the calls a keystroke makes: the focus
# chain's walk over the window's widgets, the chain's reordering and the fields' redraw.
# Usage: bench/redraw.sh [KEYSTROKES]
set -e
keystrokes=${1:-200}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
(cd "$source_dir" && cmake --preset dev >/dev/null && cmake --build --preset dev --target bench_redraw >&2)
program=$source_dir/build/dev/bench/bench_redraw
"$program" 2000 200
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Two runs that differ only in the keystrokes: their difference is the keystrokes' own work.
for n in 0 "$keystrokes"; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$n.out" "$program" "$n" 0 >/dev/null 2>&1
done
# The number of calls of a function: the sum of its callers' call counts in callgrind's caller tree.
calls() {
    callgrind_annotate --tree=caller --inclusive=yes --threshold=100 "$1" 2>/dev/null | awk -v name="$2" '
        /^ *$/ { sum = 0; next }
        / < / { if (match($0, /\(([0-9]+)x\)/)) sum += substr($0, RSTART + 1, RLENGTH - 3); next }
        / \*  / { if (index($0, name)) { print sum; found = 1; exit } }
        END { if (!found) print 0 }'
}
for function in "FocusChain::visualOrder" "FocusChain::apply" "LauncherCard::controls" \
    "LabelledField::redraw" "LauncherHeader::redraw" "StatusLabel::setFullText"; do
    before=$(calls "$out/0.out" "$function")
    after=$(calls "$out/$keystrokes.out" "$function")
    awk -v f="$function" -v a="$after" -v b="$before" -v n="$keystrokes" \
        'BEGIN { printf "%s calls per keystroke: %.2f\n", f, (a - b) / n }'
done
