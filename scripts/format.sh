#!/usr/bin/env bash
# Lays the C++ sources out by .clang-format, in place. scripts/check-format.sh checks the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/cpp-sources.sh"
require_clang_format
cpp_sources | (cd "$root" && xargs -0 -n 32 -P "$(nproc)" "$clang_format" -i)
