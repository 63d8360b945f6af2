#!/usr/bin/env bash
# Fails when a C++ source is not laid out by .clang-format, or the page's lint finds something.
# Changes nothing; each failure says the command that mends it.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/cpp-sources.sh"
require_clang_format || exit 1
failed=0

# One line per file that differs (its first difference), not one per line.
if ! cpp_sources | (cd "$root" && xargs -0 -n 32 -P "$(nproc)" "$clang_format" --dry-run -Werror --ferror-limit=1); then
  echo "C++ layout: the files above are not laid out by .clang-format; scripts/format.sh lays them out" >&2
  failed=1
fi

if [ ! -x "$root/frontend/node_modules/.bin/eslint" ]; then
  echo "page lint: the page's packages are missing; 'cd frontend && npm ci' installs them (scripts/build.sh does)" >&2
  failed=1
elif ! (cd "$root/frontend" && npm run --silent lint); then
  echo "page lint: 'cd frontend && npx eslint --fix .' mends what it can, the rest is mended by hand" >&2
  failed=1
fi
exit $failed
