#!/usr/bin/env bash
# Times the listing, folder-size and search work of the back end against find and du on the
# same folders in the same run, and prints the ratios (ours / tool; below 1.0 is faster).
# Ours: best of five calls inside one process, as in the running program. The tools: best of
# five runs of the whole program, output to /dev/null.
#   bench/compare.sh [BUILD_DIR]     (default: build-fs beside this folder)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-fs}"
bench="$build/bench/listing_bench"
[[ -x "$bench" ]] || { echo "build $bench first (ninja -C $build listing_bench)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/listing-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

flat="$work/flat"      # 100,000 files in one folder
tree="$work/tree"      # 100,000 files in 1,000 folders of 100, two levels deep
python3 - "$flat" "$tree" <<'PY'
import os, sys
flat, tree = sys.argv[1], sys.argv[2]
os.makedirs(flat)
for i in range(1, 100001):
    open(os.path.join(flat, f"file_{i:06d}.txt"), "w").close()
for a in range(1, 11):
    for b in range(1, 101):
        folder = os.path.join(tree, f"a{a}", f"b{b}")
        os.makedirs(folder)
        for i in range(1, 101):
            with open(os.path.join(folder, f"item_{i:03d}.dat"), "w") as f:
                f.write("x" * i)
PY

# Best of five wall-clock runs of a command, in seconds.
best_of() {
  local best="" start end took
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    took=$(( end - start ))
    if [[ -z "$best" || $took -lt $best ]]; then best=$took; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

compare() {
  local label="$1" ours="$2" theirs="$3"
  awk -v l="$label" -v o="$ours" -v t="$theirs" 'BEGIN { printf "%-48s ours %7.4f s  tool %7.4f s  ratio %.2fx\n", l, o, t, o / t }'
}

compare "read_directory (100k files) vs find -printf" \
  "$("$bench" list "$flat" 2>/dev/null)" \
  "$(best_of find "$flat" -maxdepth 1 -printf '%f %s %T@ %m\n')"
compare "calculate_dir_size (100k files) vs du -sb" \
  "$("$bench" size "$tree" 2>/dev/null)" \
  "$(best_of du -sb "$tree")"
compare "search_files (100k files) vs find -iname" \
  "$("$bench" search "$tree" "ITEM_05" 2>/dev/null)" \
  "$(best_of find "$tree" -maxdepth 5 -iname '*ITEM_05*')"
