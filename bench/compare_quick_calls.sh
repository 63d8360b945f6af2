#!/usr/bin/env bash
# Sets two builds of the program side by side in bench/quick_calls.mjs (a listing alone and
# behind long walks of one disk, a search answering 10,000 matches): each round runs the one,
# then the other, both pinned to the same cores; prints the median of the rounds' medians.
#   bench/compare_quick_calls.sh BEFORE_BINARY AFTER_BINARY [ROUNDS] [CORES]   (default: 3 rounds, cores 2,3)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
before="$1"
after="$2"
rounds="${3:-3}"
cores="${4:-2,3}"
for program in "$before" "$after"; do
  [[ -x "$program" ]] || { echo "no program at $program" >&2; exit 1; }
done

results="$(mktemp -d "${TMPDIR:-/tmp}/quick-calls.XXXXXX")"
trap 'rm -rf "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for side in before after; do
    program="$before"
    [[ "$side" == after ]] && program="$after"
    FM_BINARY="$program" taskset -c "$cores" node "$here/quick_calls.mjs" --json >> "$results/$side"
  done
done

node --input-type=module - "$here/lib/numbers.mjs" "$results/before" "$results/after" <<'JS'
import { readFileSync } from 'node:fs';
const [numbers, ...files] = process.argv.slice(2);
const { median } = await import(numbers);
const [before, after] = files.map((file) => readFileSync(file, 'utf8').trim().split('\n').map((line) => JSON.parse(line)));
const rows = [
  ['alone', 'listing of 5 files alone'],
  ['sizes', 'listing sent after 8 folder sizes'],
  ['sizesWalked', '  the folder sizes done after'],
  ['searches', 'listing sent after 8 searches'],
  ['searchesWalked', '  the searches done after'],
  ['search', 'search answering 10,000 matches'],
];
console.log(`${''.padEnd(36)}${'before'.padStart(12)}${'after'.padStart(12)}   after/before   (median of ${before.length} rounds, ms)`);
for (const [key, label] of rows) {
  const was = median(before.map((round) => round[key]));
  const is = median(after.map((round) => round[key]));
  console.log(`${label.padEnd(36)}${was.toFixed(1).padStart(12)}${is.toFixed(1).padStart(12)}   ${(is / was).toFixed(2)}x`);
}
JS
