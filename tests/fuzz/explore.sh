#!/usr/bin/env bash
# Fuzzes each target for a while from a random seed and adds to the committed corpus the inputs
# that reach code it did not reach, so that CI's fixed run (run.sh) starts from them. Exits
# non-zero on any finding, whose input is kept under build-fuzz/artifacts/.
# Usage: tests/fuzz/explore.sh [seconds per target]   (300 by default)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/targets.sh"

seconds=${1:-300}

build_targets
rm -rf "$work/artifacts" "$work/explored" "$work/merged"
mkdir -p "$work/artifacts"
seed_corpora "$work/explored"
seed_corpora "$work/merged"
failed=0
for target in "${targets[@]}"; do
  fuzz_target "$target" "$work/explored/$target" -max_total_time="$seconds" || { failed=1; continue; }
  explored=$(executed_units "$target")
  # Of what the run found beyond the starting inputs, the fewest inputs that reach as much (by the
  # branches and comparisons they reach, not how often) join the corpus.
  before=$(ls "$work/merged/$target")
  fuzz_target "$target" "$work/merged/$target" "$work/explored/$target" -set_cover_merge=1 -use_counters=0 ||
    { failed=1; continue; }
  added=0
  for input in "$work/merged/$target"/*; do
    grep -qxF "$(basename "$input")" <<<"$before" && continue
    mkdir -p "$committed_corpus/$target"
    cp "$input" "$committed_corpus/$target/"
    added=$((added + 1))
  done
  echo "fuzz: $target: $explored inputs in ${seconds} s, $added new in the corpus"
done
exit $failed
