#!/usr/bin/env bash
# Sets up, builds and opens the file manager. Without a display it runs under Xvfb for a few
# seconds and saves a screenshot of the screen to artifacts/screenshot.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FM_BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
binary="$build_dir/src/main/zemrath-tovimark"

if [ -n "${DISPLAY:-}" ]; then
  exec "$binary" "$@"
fi

display_number=99
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
export DISPLAY=":$display_number"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

export WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
dbus-run-session -- "$binary" "$@" &
app_pid=$!
sleep "${FM_SCREENSHOT_DELAY:-6}"

mkdir -p "$root/artifacts"
import -window root "$root/artifacts/screenshot.png"
echo "Screenshot saved to $root/artifacts/screenshot.png"
