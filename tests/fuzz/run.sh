#!/usr/bin/env bash
# Builds the shortcut-reader fuzzer with clang's libFuzzer and sanitizers, seeds it with
# generated shortcuts and runs it for a bounded time. Exits non-zero on any finding.
# Needs Debian's clang and libclang-rt-<version>-dev. Usage: tests/fuzz/run.sh [seconds]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${FUZZ_WORK_DIR:-$root/build-fuzz}"
compiler="${CXX_FUZZ:-clang++}"

if ! command -v "$compiler" >/dev/null; then
  echo "fuzz: $compiler not found (apt-get install clang libclang-rt-dev)" >&2
  exit 2
fi

mkdir -p "$work"
flags=(-std=c++20 -g -O1 -I"$root/src" -I"$root/tests")

"$compiler" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/tests/fuzz/lnk_reader_fuzz.cpp" "$root/src/fs_services/shell_link_reader.cpp" "$root/src/common/utf8.cpp" \
  -o "$work/lnk_reader_fuzz"
"$compiler" "${flags[@]}" "$root/tests/fuzz/make_lnk_seeds.cpp" -o "$work/make_lnk_seeds"

corpus="$work/lnk_corpus"
rm -rf "$corpus" "$work/artifacts"
mkdir -p "$corpus" "$work/artifacts"
"$work/make_lnk_seeds" "$corpus"

# libFuzzer exits non-zero when it finds a crash, a sanitizer report or a leak.
"$work/lnk_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$corpus"
echo "fuzz: no findings in ${seconds}s"
