#!/usr/bin/env bash
# CI's fuzzing: each target runs a fixed number of inputs from a fixed seed over the committed
# corpus, so that one tree has one verdict whatever the machine's speed. The address space is not
# randomised: the comparisons libFuzzer learns from include addresses. (The dispatcher's target
# still varies: its commands answer on other threads.) Exits non-zero on any finding. A longer
# run that looks for new inputs is explore.sh.
# Usage: tests/fuzz/run.sh   (FUZZ_SEED=<n> draws other inputs; FUZZ_RUNS=<n> inputs per target)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/targets.sh"

seed=${FUZZ_SEED:-1}
fuzz_launcher=(setarch "$(uname -m)" -R)

build_targets
rm -rf "$work/artifacts"
mkdir -p "$work/artifacts"
# A working copy: what a run adds to its corpus stays out of the repository.
seed_corpora "$work/corpus"
echo "fuzz: seed $seed (FUZZ_SEED)"
failed=0
for target in "${targets[@]}"; do
  start=$SECONDS
  if fuzz_target "$target" "$work/corpus/$target" -seed="$seed" -runs="${FUZZ_RUNS:-${target_runs[$target]}}" -reload=0; then
    echo "fuzz: $target: $(executed_units "$target") inputs in $((SECONDS - start)) s, no findings"
  else
    failed=1
  fi
done
exit $failed
