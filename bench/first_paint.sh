#!/usr/bin/env bash
# How soon the real program paints a folder of 100,000 entries, as a ratio to the time
# read_directory takes through the page's bridge in the same run; also scroll frame times and
# selection times. Needs the end-to-end packages (see e2e/README.md) and a built program.
#   bench/first_paint.sh [BUILD_DIR] [--entries N] [--runs N]   (default: build-bench beside this folder)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build-bench"
if [[ $# -gt 0 && "$1" != --* ]]; then build="$1"; shift; fi
program="$build/src/main/zemrath-tovimark"
[[ -x "$program" ]] || { echo "build $program first (ninja -C $build zemrath-tovimark listing_bench)" >&2; exit 1; }

FM_BUILD_DIR="$build" FM_BINARY="$program" exec node "$here/first_paint.mjs" "$@"
