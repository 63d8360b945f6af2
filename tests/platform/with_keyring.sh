#!/usr/bin/env bash
# Runs a test program in a private session bus with an unlocked keyring of its own, in a
# throw-away HOME, and tells it so through FM_TEST_KEYRING=1. With --no-login-keyring first, the
# keyring daemon runs with no keyring set up yet (as on a desktop where none was ever made), and
# FM_TEST_KEYRING=no-login says so.
set -euo pipefail
unlock=(--unlock)
flag=1
if [[ ${1:-} == --no-login-keyring ]]; then
  shift
  unlock=(--start)
  flag=no-login
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run FM_TEST_KEYRING=$flag
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  unlock=$1
  shift
  printf %s test-password | gnome-keyring-daemon "$unlock" --components=secrets >/dev/null
  exec "$@"' keyring "${unlock[@]}" "$@"
