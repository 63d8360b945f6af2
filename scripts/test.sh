#!/usr/bin/env bash
# Sets up, builds and runs every test suite: C++ (ctest), the page (vitest), end to end, and
# a bounded fuzzing run. Fails when any suite fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FM_BUILD_DIR:-$root/build}

# Each phase's wall time, so that CI's budget can be watched.
started=$SECONDS
"$root/scripts/build.sh" || { echo "build failed"; exit 1; }
echo "--- set-up and build: $((SECONDS - started)) s"

failed=()
run_suite() {
  local name=$1 suite_started=$SECONDS
  shift
  echo "=== $name"
  if "$@"; then echo "=== $name: passed"; else echo "=== $name: FAILED"; failed+=("$name"); fi
  echo "--- $name: $((SECONDS - suite_started)) s"
}

run_suite "layering" bash -c "python3 '$root/scripts/check-layering.py' && python3 '$root/tests/layering/check_layering_test.py'"
run_suite "format and lint" "$root/scripts/check-format.sh"
run_suite "C++ tests" ctest --test-dir "$build_dir" --output-on-failure -j "${FM_JOBS:-$(nproc)}"
run_suite "Windows back end under Wine" "$root/scripts/test-windows.sh"
run_suite "page type check" bash -c "cd '$root/frontend' && npx tsc --noEmit"
run_suite "page tests" bash -c "cd '$root/frontend' && npx vitest run"
if [ -d "$root/e2e" ] && ls "$root"/e2e/*.test.mjs >/dev/null 2>&1; then
  run_suite "end-to-end tests" env FM_BINARY="$build_dir/src/main/zemrath-tovimark" \
    node --test --test-concurrency=1 "$root"/e2e/*.test.mjs
fi
if [ -x "$root/tests/fuzz/run.sh" ]; then
  run_suite "fuzzing" "$root/tests/fuzz/run.sh"
fi

echo "--- all: $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed"
