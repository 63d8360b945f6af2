#!/usr/bin/env bash
# Builds the program and the C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitizers/ (FM_SANITIZERS_BUILD_DIR), then runs the C++ tests and the end-to-end tests
# against that build. Fails when a suite fails or when any of our processes reported something:
# every report is written to a file, so one from a process no test waits for counts as well.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FM_SANITIZERS_BUILD_DIR:-$root/build-sanitizers}
reports=$build_dir/sanitizer-reports

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# GCC 12 sees std::regex's inlined state as maybe uninitialised once ASan instruments it.
# WebKit's libraries, built without RTTI, would otherwise call the program's instrumented copies
# of inline standard library code (shared_ptr's release), whose type check reads their objects
# as having no valid type.
cxx_flags="$sanitize -Wno-error=maybe-uninitialized -fvisibility-inlines-hidden"

# Each process writes its reports to report.<pid>. UBSan's runtime points ASan's reports at its
# own log_path once it starts, so both name the same one. An abort is reported with its stack
# too: a UBSan finding's text goes to the standard error stream whatever log_path says, and its
# abort then leaves the stack here. The web view's processes inherit these variables but are
# not linked with the sanitizers (nothing is preloaded), so they ignore them. The leak check runs
# when a process ends on its own: most end-to-end tests kill the program, which skips it.
rm -rf "$reports"
mkdir -p "$reports"
asan_options="abort_on_error=1:halt_on_error=1:handle_abort=1:detect_leaks=1:detect_stack_use_after_return=1"
asan_options+=":check_initialization_order=1:strict_init_order=1:log_path=$reports/report"
export ASAN_OPTIONS=$asan_options
export UBSAN_OPTIONS="abort_on_error=1:halt_on_error=1:print_stacktrace=1:log_path=$reports/report"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
# GLib's slice allocator keeps freed blocks to itself; plain malloc lets ASan see them.
export G_SLICE=always-malloc

timings=()
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local rc=$?
  timings+=("$name: $((SECONDS - start)) s")
  return $rc
}

show_reports() {
  local found=0 report
  for report in $(find "$reports" -type f | sort); do
    [ -s "$report" ] || continue
    found=1
    echo "--- $report"
    grep -v '^  0x' "$report" | head -n 60
  done
  return $found
}

if ! timed "sanitized build" env FM_BUILD_DIR="$build_dir" "$root/scripts/build.sh" \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$cxx_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"; then
  echo "sanitized build failed"
  show_reports
  exit 1
fi

# libsecret 0.20.5 leaks when a locked keyring's unlock prompt fails: on_xlock_called drops the
# path array it made before prompting, and a D-Bus answer of the prompt stays unfreed. The cases
# that drive that prompt run without the leak check: the second leak's stack names only GDBus
# frames, and a suppression for those would hide leaks of our own D-Bus answers.
locked_keyring='^token_store_test\.LockedKeyring'
cpp_tests() {
  local jobs=${FM_JOBS:-$(nproc)} rc=0
  # Whole stacks, so that a suppression can name the GLib function that allocated, not just GLib.
  ASAN_OPTIONS="$asan_options:fast_unwind_on_malloc=0" ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -E "$locked_keyring" || rc=1
  ASAN_OPTIONS="$asan_options:detect_leaks=0" ctest --test-dir "$build_dir" --output-on-failure -R "$locked_keyring" || rc=1
  return $rc
}

# Each end-to-end file runs on its own, with reports in a folder named after it, so that a report
# says which suite it comes from. Allocations are recorded with their whole stacks, so that a
# suppression names the library function that allocated; the waits of the tests are stretched
# for that (FM_E2E_PATIENCE), as the open dialog's cases then take several times as long.
#   The memory test measures how much of the program's resident memory is given back; ASan holds
# freed blocks in a quarantine (up to 256 MB) to catch late uses, so it runs with none.
#   The leak check at the end stops every thread of the program first; a thread waiting on a FUSE
# mount that stopped answering cannot be stopped, so the program never ends. The hung share's
# programs run without it.
e2e_options() {
  case "$(basename "$1" .test.mjs)" in
    answer_memory) echo ":quarantine_size_mb=0" ;;
    hung_share) echo ":detect_leaks=0" ;;
  esac
}
e2e_tests() {
  local binary=$build_dir/src/main/zemrath-tovimark rc=0 test suite
  for test in "$root"/e2e/*.test.mjs; do
    suite=$(basename "$test" .test.mjs)
    mkdir -p "$reports/$suite"
    ASAN_OPTIONS="$asan_options:fast_unwind_on_malloc=0:log_path=$reports/$suite/report$(e2e_options "$test")" \
      UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$reports/$suite/report" FM_E2E_PATIENCE=8 \
      FM_BINARY=$binary node --test "$test" || rc=1
  done
  return $rc
}

failed=()
run_suite() {
  local name=$1
  shift
  echo "=== $name (sanitized)"
  if timed "$name" "$@"; then echo "=== $name: passed"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

run_suite "C++ tests" cpp_tests
run_suite "end-to-end tests" e2e_tests

printf '%s\n' "${timings[@]}"
if ! show_reports; then
  echo "The sanitizers reported (files in $reports)"
  failed+=("sanitizer reports")
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}"
  exit 1
fi
echo "All sanitized suites passed, no sanitizer reports"
