#!/usr/bin/env bash
# Times zip unpacking of the back end against unzip and 7-Zip on the same archives in the same
# run, and prints the throughput ratios (ours / tool; above 1.0 is faster): a deflate zip that
# Info-ZIP made, and an LZMA zip that 7-Zip made (which unzip cannot read, so only 7-Zip is
# asked). A second build, such as one of the main branch, is timed beside it on the deflate zip
# when given.
# Each side: best of RUNS whole-program runs, taken in turn, the target removed between runs.
#   bench/compare_unpacking.sh [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR]  (default: build-copy beside this folder, 5, none)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-copy}"
runs="${2:-5}"
other="${3:-}"
bench="$build/bench/transfer_bench"
[[ -x "$bench" ]] || { echo "build $bench first (ninja -C $build transfer_bench)" >&2; exit 1; }
for tool in 7zz zip unzip; do command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }; done

work="$(mktemp -d "${TMPDIR:-/tmp}/unpacking-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Text-like files of many sizes, 2,000 small random files and one of 16 MiB: about 190 MiB.
python3 - "$work/tree" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(1)
words = [f"word{n}" for n in range(2000)]
for d in range(20):
    folder = os.path.join(root, f"t{d:02d}")
    os.makedirs(folder)
    for i in range(50):
        with open(os.path.join(folder, f"f{i:02d}.txt"), "w") as f:
            f.write(" ".join(random.choice(words) for _ in range(random.randint(200, 40000))))
    folder = os.path.join(root, f"s{d:02d}")
    os.makedirs(folder)
    for i in range(100):
        with open(os.path.join(folder, f"f{i:03d}.dat"), "wb") as f:
            f.write(random.randbytes(4096))
with open(os.path.join(root, "noise.bin"), "wb") as f:
    f.write(random.randbytes(16 * 1024 * 1024))
PY
(cd "$work" && zip -qr deflate.zip tree && 7zz a -tzip -mm=LZMA -bso0 lzma.zip tree)
sync

# The best wall-clock seconds of RUNS runs of a command, the output folder removed before each.
best_of() {
  local best="" start end
  for _ in $(seq "$runs"); do
    rm -rf "$work/out"
    sync
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    if [[ -z "$best" || $((end - start)) -lt $best ]]; then best=$((end - start)); fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

report() {
  awk -v l="$1" -v o="$2" -v t="$3" 'BEGIN { printf "%-44s ours %8.4f s  tool %8.4f s  throughput ratio %.2fx\n", l, o, t, t / o }'
}

for archive in deflate lzma; do
  ours=$(best_of "$bench" unpack "$work/$archive.zip" "$work/out")
  report "$archive zip unpack (vs 7zz x)" "$ours" "$(best_of 7zz x -y "-o$work/out" "$work/$archive.zip")"
  # Only the deflate zip: unzip, and builds before LZMA was read, fail on the other at once.
  [[ $archive == deflate ]] || continue
  report "$archive zip unpack (vs unzip)" "$ours" "$(best_of unzip -q -o "$work/$archive.zip" -d "$work/out")"
  if [[ -n "$other" ]]; then
    report "$archive zip unpack (vs the other build)" "$ours" "$(best_of "$other/bench/transfer_bench" unpack "$work/$archive.zip" "$work/out")"
  fi
done
