#!/usr/bin/env bash
# Builds each fuzz target with clang's libFuzzer and sanitizers, seeds it (the corpus in
# tests/fuzz/corpus/, the generated shortcuts) and runs it for a bounded time. Exits non-zero
# on any finding. Needs Debian's clang-16 and libclang-rt-16-dev.
# Usage: tests/fuzz/run.sh [seconds per target]   (4 targets; 35 s each by default)
set -euo pipefail

seconds="${1:-35}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${FUZZ_WORK_DIR:-$root/build-fuzz}"
compiler="${CXX_FUZZ:-clang++-16}"

if ! command -v "$compiler" >/dev/null; then
  echo "fuzz: $compiler not found (apt-get install clang-16 libclang-rt-16-dev)" >&2
  exit 2
fi

mkdir -p "$work"
flags=(-std=c++20 -g -O1 -I"$root/src" -I"$root/tests" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
common=("$root"/src/common/*.cpp)

# target name, then its sources and libraries
build() {
  local name=$1
  shift
  "$compiler" "${flags[@]}" "$@" -o "$work/$name" -lpthread
}

build lnk_reader_fuzz "$root/tests/fuzz/lnk_reader_fuzz.cpp" "$root/src/fs_services/shell_link_reader.cpp" \
  "$root/src/common/utf8.cpp" &
build dispatch_fuzz "$root/tests/fuzz/dispatch_fuzz.cpp" "$root/src/dispatch/dispatcher.cpp" "$root/src/dispatch/arg_reader.cpp" \
  "$root/src/dispatch/command_table.cpp" "$root/src/shell/ipc_message.cpp" "${common[@]}" &
build zip_names_fuzz "$root/tests/fuzz/zip_names_fuzz.cpp" "$root/src/fs_services/zip_entry_names.cpp" &
build unzip_fuzz "$root/tests/fuzz/unzip_fuzz.cpp" "$root/src/fs_services/zip_unpacking.cpp" \
  "$root/src/fs_services/zip_errors.cpp" "$root/src/fs_services/zip_entry_names.cpp" \
  "$root/src/fs_services/transfer_progress.cpp" "$root/src/platform/posix/confined_folder_posix.cpp" \
  "$root/src/platform/temporary_name.cpp" "${common[@]}" -lzip &
build token_reader_fuzz "$root/tests/fuzz/token_reader_fuzz.cpp" "$root/src/cloud_drive/google_tokens.cpp" \
  "$root/src/cloud_drive/google_tokens_reader.cpp" "${common[@]}" &
for job in $(jobs -p); do wait "$job"; done
"$compiler" -std=c++20 -g -I"$root/src" -I"$root/tests" "$root/tests/fuzz/make_lnk_seeds.cpp" -o "$work/make_lnk_seeds"

rm -rf "$work/corpus" "$work/artifacts"
mkdir -p "$work/artifacts"
# Working copies: what a run adds to its corpus stays out of the repository.
for target in dispatch zip_names unzip token_reader; do
  mkdir -p "$work/corpus/$target"
  cp "$root/tests/fuzz/corpus/$target/"* "$work/corpus/$target/"
done
mkdir -p "$work/corpus/lnk_reader"
"$work/make_lnk_seeds" "$work/corpus/lnk_reader"

# libFuzzer exits non-zero when it finds a crash, a sanitizer report or a leak.
run() {
  local target=$1
  shift
  "$work/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/${target}-" -print_final_stats=1 "$@" "$work/corpus/$target" \
    2>"$work/$target.log" || { tail -n 60 "$work/$target.log" >&2; echo "fuzz: $target FOUND A FAULT" >&2; return 1; }
  echo "fuzz: $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" | grep -o '[0-9]*$') inputs in ${seconds}s, no findings"
}

run lnk_reader -max_len=8192
run dispatch -max_len=4096 -dict="$root/tests/fuzz/dispatch.dict"
run zip_names -max_len=512
run unzip -max_len=65536
run token_reader -max_len=4096
