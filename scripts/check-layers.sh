#!/usr/bin/env bash
# Checks that no layer of src/ depends on a layer above its own: every project include of a file in
# src/<layer>/ and every morvane_<layer> library its CMakeLists.txt links must name the layer itself or one
# below it. assets and locale are side by side and must not use each other. Lists the offending lines and
# exits 1; prints one summary line otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

# Rank of each layer, lowest first; equal ranks do not see each other.
declare -A rank=([support]=1 [assets]=2 [locale]=2 [platform]=3 [model]=4 [ui]=5 [probes]=6 [app]=7)

allowed() { # allowed FROM TO
    [[ $1 == "$2" ]] || { [[ -n ${rank[$2]:-} ]] && ((rank[$2] < rank[$1])); }
}

# The layer that defines each library of src/.
declare -A owner
for dir in src/*/; do
    while read -r library; do
        owner[$library]=$(basename "$dir")
    done < <(grep -oE 'add_library\((morvane_[a-z_]+)' "$dir/CMakeLists.txt" | sed 's/add_library(//')
done

bad=0
for dir in src/*/; do
    layer=$(basename "$dir")
    [[ -n ${rank[$layer]:-} ]] || { echo "layers: src/$layer is not a known layer" >&2; bad=1; continue; }
    while IFS=: read -r file line target; do
        if ! allowed "$layer" "$target"; then
            echo "layers: $file:$line: $layer includes $target" >&2
            bad=1
        fi
    done < <(grep -rnoE '^\s*#\s*include\s+"[a-z]+/' "$dir" | sed -E 's/#\s*include\s+"([a-z]+)\/$/\1/; s/:\s+/:/')
    while IFS=: read -r line library; do
        target=${owner[$library]:-}
        if [[ -n $target ]] && ! allowed "$layer" "$target"; then
            echo "layers: src/$layer/CMakeLists.txt:$line: $layer links $library of $target" >&2
            bad=1
        fi
    done < <(grep -noE 'morvane_[a-z_]+' "$dir/CMakeLists.txt")
done
# Widgets belong to the window and what photographs it.
if grep -rlE '#\s*include\s+<Q(tWidgets|Widget|Label|PushButton|LineEdit|Layout|ApplicationX?)\b' \
    src/support src/locale src/assets src/platform src/model >&2; then
    echo "layers: the files above include a widget header below ui" >&2
    bad=1
fi
((bad == 0)) && echo "layers: every include and library of src/ points down"
exit $bad
