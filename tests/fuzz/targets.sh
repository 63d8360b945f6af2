# The fuzz targets, built with clang's libFuzzer and sanitizers, and their starting corpora: sourced
# by run.sh (CI's fixed run) and explore.sh (a long run that grows the corpus).
# Needs Debian's clang-16 and libclang-rt-16-dev.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${FUZZ_WORK_DIR:-$root/build-fuzz}"
compiler="${CXX_FUZZ:-clang++-16}"
committed_corpus=$root/tests/fuzz/corpus

# Each target's own options: how long an input may be, and its dictionary.
declare -A target_options=(
  [lnk_reader]="-max_len=8192"
  [dispatch]="-max_len=4096 -dict=$root/tests/fuzz/dispatch.dict"
  [zip_names]="-max_len=512"
  [unzip]="-max_len=65536"
  [token_reader]="-max_len=4096"
  [rar_layout]="-max_len=16384"
)
targets=(lnk_reader dispatch zip_names unzip token_reader rar_layout)
# How many inputs CI's run gives each: about 15 s of one core each.
declare -A target_runs=([lnk_reader]=200000 [dispatch]=40000 [zip_names]=200000 [unzip]=30000 [token_reader]=100000 [rar_layout]=30000)

# Line tables are enough for the file and line of a finding's stack.
build_one() {
  local name=$1
  shift
  "$compiler" -std=c++20 -gline-tables-only -O1 -I"$root/src" -I"$root/tests" -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined "$@" -o "$work/$name" -lpthread
}

build_targets() {
  if ! command -v "$compiler" >/dev/null; then
    echo "fuzz: $compiler not found (apt-get install clang-16 libclang-rt-16-dev)" >&2
    return 2
  fi
  mkdir -p "$work"
  local common=("$root"/src/common/*.cpp)
  build_one lnk_reader_fuzz "$root/tests/fuzz/lnk_reader_fuzz.cpp" "$root/src/fs_services/shell_link_reader.cpp" \
    "$root/src/platform/posix/file_read_posix.cpp" "$root/src/common/system_error.cpp" "$root/src/common/utf8.cpp" &
  build_one dispatch_fuzz "$root/tests/fuzz/dispatch_fuzz.cpp" "$root/src/dispatch/dispatcher.cpp" "$root/src/dispatch/failure_answer.cpp" \
    "$root/src/dispatch/arg_reader.cpp" "$root/src/dispatch/command_table.cpp" "$root/src/dispatch/command_lanes.cpp" "$root/src/dispatch/item_change_lane.cpp" "$root/src/dispatch/volume_capped_runtime.cpp" "$root/src/dispatch/change_scope.cpp" "$root/src/shell/ipc_message.cpp" "${common[@]}" &
  build_one zip_names_fuzz "$root/tests/fuzz/zip_names_fuzz.cpp" "$root/src/fs_services/zip_entry_names.cpp" &
  build_one unzip_fuzz "$root/tests/fuzz/unzip_fuzz.cpp" "$root/src/fs_services/zip_unpacking.cpp" \
    "$root/src/fs_services/zip_errors.cpp" "$root/src/fs_services/zip_entry_names.cpp" \
    "$root/src/fs_services/entry_writer.cpp" "$root/src/fs_services/zip_other_methods.cpp" \
    "$root/src/fs_services/zip_opening.cpp" "$root/src/platform/posix/compressed_stream_libarchive.cpp" \
    "$root/src/fs_services/unpack_report.cpp" "$root/src/fs_services/zip_entry_times.cpp" \
    "$root/src/dispatch/transfer_progress.cpp" "$root/src/platform/confined_folder.cpp" \
    "$root/src/platform/posix/confined_folder_posix.cpp" "$root/src/platform/posix/file_times_posix.cpp" \
    "$root/src/platform/posix/disk_space_posix.cpp" \
    "$root/src/platform/posix/file_read_posix.cpp" \
    "$root/src/platform/temporary_name.cpp" "$root/src/platform/process_instance.cpp" \
    "$root/src/platform/posix/process_instance_posix.cpp" "${common[@]}" -lzip -larchive &
  build_one token_reader_fuzz "$root/tests/fuzz/token_reader_fuzz.cpp" "$root/src/cloud_drive/google_tokens.cpp" \
    "$root/src/cloud_drive/google_tokens_reader.cpp" "${common[@]}" &
  build_one rar_layout_fuzz "$root/tests/fuzz/rar_layout_fuzz.cpp" "$root/src/fs_services/rar_layout.cpp" \
    "$root/src/platform/posix/file_read_posix.cpp" "${common[@]}" &
  local failed=0 job
  for job in $(jobs -p); do wait "$job" || failed=1; done
  "$compiler" -std=c++20 -g -I"$root/src" -I"$root/tests" "$root/tests/fuzz/make_lnk_seeds.cpp" -o "$work/make_lnk_seeds" ||
    failed=1
  return $failed
}

# Fills the folder $1 with each target's starting inputs: the committed corpus, for the
# shortcut reader the generated well-formed shortcuts, and for the RAR layout reader the RAR
# samples of the unpacking tests, decoded.
seed_corpora() {
  local into=$1 target
  rm -rf "$into"
  for target in "${targets[@]}"; do
    mkdir -p "$into/$target"
    if [ -d "$committed_corpus/$target" ]; then cp -r "$committed_corpus/$target/." "$into/$target/"; fi
  done
  "$work/make_lnk_seeds" "$into/lnk_reader"
  python3 - "$root/tests/fs_services/rar_archives" "$into/rar_layout" <<'EOF'
import binascii, pathlib, sys
for sample in pathlib.Path(sys.argv[1]).glob('*.uu'):
    lines = sample.read_text().splitlines()
    body = lines[next(i for i, line in enumerate(lines) if line.startswith('begin ')) + 1:]
    data = b''.join(binascii.a2b_uu(line) for line in body[:body.index('end')] if line)
    (pathlib.Path(sys.argv[2]) / sample.stem).write_bytes(data)
EOF
}

# What each target is started through; none by default.
fuzz_launcher=()

# Runs target $1 on the corpus folder $2 with libFuzzer's further options and folders; its log is kept as
# $work/<target>.log and shown, with the finding's input, when it finds a crash, a sanitizer
# report or a leak. A slow input counts only after a minute, so that a busy machine finds none.
fuzz_target() {
  local target=$1 corpus=$2
  shift 2
  # shellcheck disable=SC2086  # the table's options are words
  "${fuzz_launcher[@]}" "$work/${target}_fuzz" ${target_options[$target]} -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/${target}-" -print_final_stats=1 "$corpus" "$@" 2>"$work/$target.log" ||
    { tail -n 60 "$work/$target.log" >&2; echo "fuzz: $target FOUND A FAULT (input in $work/artifacts/)" >&2; return 1; }
}

executed_units() { grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$1.log" | grep -o '[0-9]*$'; }
