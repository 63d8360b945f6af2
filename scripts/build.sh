#!/usr/bin/env bash
# Installs what is missing, then builds the page and the program into build/ (FM_BUILD_DIR).
# Further arguments go to CMake's configure step, e.g. -DCMAKE_CXX_FLAGS=... for another build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FM_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"

# The page's packages, pinned by package-lock.json; reinstalled only when the lock changed.
if [ ! -f "$root/frontend/node_modules/.package-lock.json" ] ||
   [ "$root/frontend/package-lock.json" -nt "$root/frontend/node_modules/.package-lock.json" ]; then
  (cd "$root/frontend" && npm ci --no-audit --no-fund)
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${FM_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
ninja -C "$build_dir" ${FM_JOBS:+-j "$FM_JOBS"}
