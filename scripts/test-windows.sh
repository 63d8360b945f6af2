#!/usr/bin/env bash
# Cross-builds the back end for Windows with MinGW-w64 and runs its tests under Wine in a fresh
# prefix, removed afterwards. The libraries it needs are cross-built once into a stage folder
# under the build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FM_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${FM_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64.cmake
export FM_WINDOWS_STAGE=$build_dir/stage

"$root/scripts/install-deps.sh"

# Wine prints its own status lines whatever WINEDEBUG says; a crash report ("wine: Unhandled")
# is kept.
quiet_wine() { grep -vE '^(wine: (created|configuration|failed to open|Read access)|[0-9a-f]{4}:(fixme|err|warn|trace):)' >&2 || true; }

# GoogleTest from Debian's sources, and the header-only libraries with their CMake packages.
stage_libraries() {
  local stamp=$FM_WINDOWS_STAGE/.staged
  [ -f "$stamp" ] && return 0
  mkdir -p "$FM_WINDOWS_STAGE/include" "$FM_WINDOWS_STAGE/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/tl "$FM_WINDOWS_STAGE/include/"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/tl-expected "$FM_WINDOWS_STAGE/share/cmake/"
  cmake -S /usr/src/googletest -B "$build_dir/deps/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$FM_WINDOWS_STAGE" >/dev/null
  cmake --build "$build_dir/deps/googletest" -j "$jobs" >/dev/null
  cmake --install "$build_dir/deps/googletest" >/dev/null
  touch "$stamp"
}

# cpp-httplib whole, for the sign-in listener and the tests' servers: Debian's binary package
# splits it into a header of declarations and a Linux library, so the header comes from its
# source package (patches applied), through a source list of our own that leaves the system's
# apt alone.
stage_httplib() {
  [ -f "$FM_WINDOWS_STAGE/include/httplib.h" ] && return 0
  local work=$build_dir/deps/cpp-httplib
  rm -rf "$work"
  mkdir -p "$work/parts" "$work/lists/partial" "$FM_WINDOWS_STAGE/include"
  : >"$work/none.list"
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$work/parts/debian-src.sources"
  local apt=(-qq -o Dir::Etc::SourceList="$work/none.list" -o Dir::Etc::SourceParts="$work/parts" -o Dir::State::Lists="$work/lists")
  apt-get "${apt[@]}" update
  (cd "$work" && apt-get "${apt[@]}" source cpp-httplib >source.log 2>&1) || { cat "$work/source.log" >&2; return 1; }
  cp "$work"/cpp-httplib-*/httplib.h "$FM_WINDOWS_STAGE/include/"
}

phase_start=$SECONDS
# Each phase's wall time, so that CI's budget can be watched.
phase_done() { echo "--- $1: $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }

stage_libraries
stage_httplib
phase_done "libraries staged"
cmake -S "$root" -B "$build_dir/backend" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DFM_BUILD_FRONTEND=OFF >/dev/null
cmake --build "$build_dir/backend" -j "$jobs"
phase_done "back end and tests built"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/fm-wine.XXXXXX")
# Wine's Recycle Bin is the desktop trash of $HOME: the tests get a home of their own.
mkdir -p "$prefix/home"
export HOME=$prefix/home XDG_DATA_HOME=$prefix/home/.local/share
export WINEPREFIX=$prefix/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
# Parallel tests on a prefix still being made race for the server's folder: make it first.
/usr/lib/wine/wine64 wineboot -i 2> >(quiet_wine)
/usr/lib/wine/wineserver -w
phase_done "Wine prefix made"
ctest --test-dir "$build_dir/backend" --output-on-failure -j "$jobs" 2> >(quiet_wine)
phase_done "tests run"
