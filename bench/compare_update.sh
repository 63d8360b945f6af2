#!/usr/bin/env bash
# Times the update download of the back end against curl on the same file served from this
# computer in the same run, and prints the throughput ratio (ours / curl; above 1.0 is faster).
# Each side: best of RUNS runs, taken in turn, the saved file removed between runs.
#   bench/compare_update.sh [BUILD_DIR] [RUNS] [MIB]     (default: build beside this folder, 5, 512)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-5}"
mib="${3:-512}"
bench="$build/bench/update_bench"
[[ -x "$bench" ]] || { echo "build $bench first (ninja -C $build update_bench)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/update-bench.XXXXXX")"
server=""
trap '[[ -n "$server" ]] && kill "$server"; rm -rf "$work"' EXIT
mkdir -p "$work/served" "$work/ours" "$work/curl"
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/served/setup.run"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/served" >/dev/null 2>&1 &
server=$!
url="http://127.0.0.1:$port/setup.run"
until curl -sfo /dev/null -r 0-0 "$url"; do sleep 0.1; done

seconds() { python3 -c 'import sys; print(int(sys.argv[2]) - int(sys.argv[1]))' "$1" "$2"; }
best_ours=0 best_curl=0
for _ in $(seq "$runs"); do
  start=$(date +%s%N); TMPDIR="$work/ours" "$bench" "$url" >/dev/null; end=$(date +%s%N)
  ns=$(seconds "$start" "$end"); rm -f "$work/ours/setup.run"
  if [[ $best_ours -eq 0 || $ns -lt $best_ours ]]; then best_ours=$ns; fi
  start=$(date +%s%N); curl -sf -o "$work/curl/setup.run" "$url"; end=$(date +%s%N)
  ns=$(seconds "$start" "$end"); rm -f "$work/curl/setup.run"
  if [[ $best_curl -eq 0 || $ns -lt $best_curl ]]; then best_curl=$ns; fi
done
python3 - "$mib" "$best_ours" "$best_curl" <<'PY'
import sys
mib, ours, curl = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
print(f"download of {mib} MiB over loopback: ours {mib / (ours / 1e9):.0f} MiB/s, curl {mib / (curl / 1e9):.0f} MiB/s, ratio {curl / ours:.2f}")
PY
