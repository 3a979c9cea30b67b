#!/usr/bin/env bash
# Checks that the C++ sources of src/, tools/, tests/, devenv/ and bench/ follow the checked-in .clang-format: lists
# the files that do not and exits 1. With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- 'src/*' 'tools/*' 'tests/*' 'devenv/*' 'bench/*' | grep -E '\.(cpp|h)$')
if [[ ${1:-} == --fix ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One clang-format for all files; its complaints start with the file's name.
mapfile -t unformatted < <(clang-format --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: (warning|error)' |
    cut -d: -f1 | sort -u)
if [[ ${#unformatted[@]} -gt 0 ]]; then
    printf 'format: not formatted (scripts/format.sh --fix formats them):\n' >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files formatted"
