#!/usr/bin/env bash
# Runs a test program in a private session bus with an unlocked keyring of its own, in a
# throw-away HOME, and tells it so through FM_TEST_KEYRING=1.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run FM_TEST_KEYRING=1
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  printf %s test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring "$@"
