#!/usr/bin/env bash
# Times copying and zip packing/unpacking of the back end against cp -r, zip -r and 7-Zip on the
# same data in the same run, and prints the throughput ratios (ours / tool; above 1.0 is faster).
# Each side: best of RUNS whole-program runs, taken in turn, the target removed between runs.
# Copying a folder's 20,000 files as 20,000 sources (a selection of all of them) is held
# against cp of the same list. WHAT "copy" runs the copies only, "archives" the archives only.
#   bench/compare_transfer.sh [BUILD_DIR] [RUNS] [WHAT]  (default: build-copy beside this folder, 5, all)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-copy}"
runs="${2:-5}"
what="${3:-all}"
bench="$build/bench/transfer_bench"
[[ -x "$bench" ]] || { echo "build $bench first (ninja -C $build transfer_bench)" >&2; exit 1; }
command -v 7zz >/dev/null || { echo "7zz (Debian package 7zip) is needed" >&2; exit 1; }
command -v zip >/dev/null || { echo "zip (Debian package zip) is needed" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/transfer-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

big="$work/big"          # one file of 1 GiB
small="$work/small"      # 20,000 files of 4 KiB in 100 folders
flat="$work/flat"        # 20,000 files of 4 KiB in one folder
mixed="$work/mixed"      # a tree to pack: text-like and random files, 1,000 files
mkdir -p "$work/out"
if [[ "$what" != archives ]]; then
  mkdir -p "$big"
  head -c $((1024 * 1024 * 1024)) /dev/urandom > "$big/one.bin"
fi
python3 - "$small" "$mixed" "$flat" "$what" <<'PY'
import os, random, sys
small, mixed, flat, what = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
for d in range(100 if what != "archives" else 0):
    folder = os.path.join(small, f"d{d:03d}")
    os.makedirs(folder)
    for i in range(200):
        with open(os.path.join(folder, f"f{i:03d}.dat"), "wb") as f:
            f.write(os.urandom(4096))
os.makedirs(flat)
for i in range(20000 if what != "archives" else 0):
    with open(os.path.join(flat, f"f{i:05d}.dat"), "wb") as f:
        f.write(os.urandom(4096))
random.seed(1)
words = [f"word{n}" for n in range(2000)]
for d in range(20):
    folder = os.path.join(mixed, f"d{d:02d}")
    os.makedirs(folder)
    for i in range(50):
        with open(os.path.join(folder, f"f{i:02d}.txt"), "w") as f:
            f.write(" ".join(random.choice(words) for _ in range(random.randint(200, 40000))))
with open(os.path.join(mixed, "noise.bin"), "wb") as f:
    f.write(os.urandom(16 * 1024 * 1024))
PY
sync

# Wall-clock seconds of one run of a command; `cleanup` runs after it.
time_once() {
  local cleanup="$1"; shift
  local start end
  sync
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  eval "$cleanup"
  echo $(( end - start ))
}

# Runs the tool and ours in turn RUNS times, so that both meet the same state of the machine,
# and sets `tool` and `ours` to the best seconds of each. Ours is the rest of the arguments
# after "--ours".
paired_best() {
  local cleanup="$1"; shift
  local tool_command=() ours_command=()
  while [[ "$1" != "--ours" ]]; do tool_command+=("$1"); shift; done
  shift
  ours_command=("$@")
  local best_tool="" best_ours="" took
  for _ in $(seq "$runs"); do
    took=$(time_once "$cleanup" "${tool_command[@]}")
    if [[ -z "$best_tool" || $took -lt $best_tool ]]; then best_tool=$took; fi
    took=$(time_once "$cleanup" "${ours_command[@]}")
    if [[ -z "$best_ours" || $took -lt $best_ours ]]; then best_ours=$took; fi
  done
  tool=$(awk -v ns="$best_tool" 'BEGIN { printf "%.4f", ns / 1e9 }')
  ours=$(awk -v ns="$best_ours" 'BEGIN { printf "%.4f", ns / 1e9 }')
}

report() {
  local label="$1" ours="$2" tool="$3"
  awk -v l="$label" -v o="$ours" -v t="$tool" \
    'BEGIN { printf "%-40s ours %8.4f s  tool %8.4f s  throughput ratio %.2fx\n", l, o, t, t / o }'
}

# cp given every entry of a folder, as many calls as the argument list needs.
cp_entries() { find "$1" -mindepth 1 -maxdepth 1 -print0 | xargs -0 cp -r -t "$2"; }

clear_out='rm -rf "$work/out"/* "$work"/*.zip'
if [[ "$what" != archives ]]; then
  for data in big small flat; do
    paired_best "$clear_out" cp -r "$work/$data" "$work/out/$data" --ours "$bench" copy "$work/$data" "$work/out"
    report "copy $data (vs cp -r)" "$ours" "$tool"
  done
  paired_best "$clear_out" cp_entries "$flat" "$work/out" --ours "$bench" copy-entries "$flat" "$work/out"
  report "copy flat's 20,000 entries (vs cp)" "$ours" "$tool"
  "$bench" copy "$work/big" "$work/out"; eval "$clear_out"
fi
[[ "$what" == copy ]] && exit 0

# zip stores links as links (-y), as ours does; from the data's folder, so that its entries are
# named as ours are.
zip_pack() { (cd "$(dirname "$mixed")" && zip -qry "$1" "$(basename "$mixed")"); }
paired_best "$clear_out" zip_pack "$work/tool.zip" --ours "$bench" pack "$mixed" "$work/ours.zip"
report "zip pack (vs zip -r)" "$ours" "$tool"
paired_best "$clear_out" 7zz a -tzip -mx=5 "$work/tool.zip" "$mixed" --ours "$bench" pack "$mixed" "$work/ours.zip"
report "zip pack (vs 7zz a -tzip -mx=5)" "$ours" "$tool"
7zz a -tzip -mx=5 "$work/tool.zip" "$mixed" >/dev/null
"$bench" pack "$mixed" "$work/ours.zip"
echo "archive sizes: ours $(stat -c %s "$work/ours.zip") B, 7zz $(stat -c %s "$work/tool.zip") B"

# Unpacking makes its folder anew (an existing one would send it to "out (2)").
unpack_out='rm -rf "$work/out"'
paired_best "$unpack_out" 7zz x -y "-o$work/out" "$work/tool.zip" --ours "$bench" unpack "$work/tool.zip" "$work/out"
report "zip unpack (vs 7zz x)" "$ours" "$tool"
