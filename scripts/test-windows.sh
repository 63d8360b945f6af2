#!/usr/bin/env bash
# Cross-builds the back end for Windows with MinGW-w64 and runs its tests under Wine in a fresh
# prefix, removed afterwards. The libraries it needs are cross-built once into a stage folder
# kept outside the checkout (FM_WINDOWS_STAGE_CACHE), one per set of what builds them, so that
# every clone and build tree of the same sources shares it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FM_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${FM_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64.cmake
stage_cache=${FM_WINDOWS_STAGE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zemrath-tovimark/windows-stage}

"$root/scripts/install-deps.sh"

# Wine prints its own status lines whatever WINEDEBUG says; a crash report ("wine: Unhandled")
# is kept.
quiet_wine() { grep -vE '^(wine: (created|configuration|failed to open|Read access)|[0-9a-f]{4}:(fixme|err|warn|trace):)' >&2 || true; }

# Runs a command with its output kept aside, shown only when it fails.
quietly() {
  local log; log=$(mktemp)
  "$@" >"$log" 2>&1 || { local rc=$?; cat "$log" >&2; rm -f "$log"; return $rc; }
  rm -f "$log"
}

# Each library is staged once per stage; a stamp marks the ones done, so that a run cut short
# goes on where it stopped.
stage_once() {
  local stamp=$FM_WINDOWS_STAGE/.staged-$1
  [ -f "$stamp" ] && return 0
  "stage_$1"
  touch "$stamp"
}

# Configures the CMake project in $1 for the stage in deps/<its folder's name>; the remaining
# arguments are the project's own switches.
configure_project() {
  local source=$1
  shift
  quietly cmake -S "$source" -B "$build_dir/deps/$(basename "$source")" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$FM_WINDOWS_STAGE" "$@"
}

# GoogleTest from Debian's sources, and the header-only libraries with their CMake packages.
stage_common() {
  mkdir -p "$FM_WINDOWS_STAGE/include" "$FM_WINDOWS_STAGE/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/tl "$FM_WINDOWS_STAGE/include/"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/tl-expected "$FM_WINDOWS_STAGE/share/cmake/"
  configure_project /usr/src/googletest
  quietly cmake --build "$build_dir/deps/googletest" -j "$jobs"
  quietly cmake --install "$build_dir/deps/googletest"
}

# Debian's source package $1, unpacked with its patches under deps/; prints the folder.
debian_source() {
  local sources=$build_dir/deps/sources
  mkdir -p "$sources"
  compgen -G "$sources/$1-[0-9]*/" >/dev/null || (cd "$sources" && quietly apt-get source "$1")
  local found; found=$(compgen -G "$sources/$1-[0-9]*/" | head -n 1)
  echo "${found%/}"
}

# The archives: Windows' own crypto for AES, zlib from MinGW's package.
stage_libzip() {
  local source; source=$(debian_source libzip)
  configure_project "$source" -DBUILD_SHARED_LIBS=OFF -DZLIB_USE_STATIC_LIBS=ON \
    -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  quietly cmake --build "$build_dir/deps/$(basename "$source")" -j "$jobs"
  quietly cmake --install "$build_dir/deps/$(basename "$source")"
}

# qpdf's JPEG codec. Its install rules take its programs along, so only the library is built and
# it, its headers and its pkg-config file are copied by hand.
stage_libjpeg_turbo() {
  local source; source=$(debian_source libjpeg-turbo)
  local build=$build_dir/deps/$(basename "$source")
  configure_project "$source" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  quietly cmake --build "$build" -j "$jobs" --target jpeg-static
  mkdir -p "$FM_WINDOWS_STAGE/lib/pkgconfig"
  cp "$build/libjpeg.a" "$FM_WINDOWS_STAGE/lib/"
  cp "$source"/{jpeglib.h,jerror.h,jmorecfg.h} "$build/jconfig.h" "$FM_WINDOWS_STAGE/include/"
  cp "$build/pkgscripts/libjpeg.pc" "$FM_WINDOWS_STAGE/lib/pkgconfig/"
}

# The PDF library with Windows' own crypto, finding zlib and libjpeg by the stage's pkg-config
# files, never the machine's own. Its checks miss <stdint.h>, and its full build ends in a step
# that copies DLLs: only the library is built, and only its "dev" part installed.
stage_qpdf() {
  local source; source=$(debian_source qpdf)
  PKG_CONFIG_LIBDIR="$FM_WINDOWS_STAGE/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig" \
    configure_project "$source" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DUSE_IMPLICIT_CRYPTO=OFF -DREQUIRE_CRYPTO_NATIVE=ON -DBUILD_DOC=OFF -DINSTALL_EXAMPLES=OFF \
    -DCMAKE_CXX_FLAGS="-include cstdint"
  quietly cmake --build "$build_dir/deps/$(basename "$source")" -j "$jobs" --target libqpdf
  quietly cmake --install "$build_dir/deps/$(basename "$source")" --component dev
}

# cpp-httplib for the tests' servers, split by its own script into a header of declarations and
# one implementation file (Debian's binary package holds a Linux build of the latter).
stage_httplib_parts() {
  local source; source=$(debian_source cpp-httplib)
  quietly python3 "$source/split.py" -o "$FM_WINDOWS_STAGE/include/httplib"
}

# What decides the stage's content: these build steps, the toolchain and the versions of the
# packages and source packages they take. A change to any of them makes a stage of its own.
stage_key() {
  {
    declare -f configure_project debian_source stage_common stage_libzip stage_libjpeg_turbo stage_qpdf \
      stage_httplib_parts stage_libraries
    cat "$toolchain"
    dpkg-query -W cmake googletest nlohmann-json3-dev libexpected-dev g++-mingw-w64-x86-64-posix \
      mingw-w64-x86-64-dev libz-mingw-w64-dev
    local package
    for package in libzip libjpeg-turbo qpdf cpp-httplib; do
      apt-cache showsrc --only-source "$package" | grep '^Version:' | sort
    done
  } | sha256sum | cut -c1-16
}

stage_libraries() {
  stage_once common
  stage_once httplib_parts
  stage_once libzip
  stage_once libjpeg_turbo
  stage_once qpdf
}

phase_start=$SECONDS
# Each phase's wall time, so that CI's budget can be watched.
phase_done() { echo "--- $1: $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }

export FM_WINDOWS_STAGE=$stage_cache/$(stage_key)
mkdir -p "$FM_WINDOWS_STAGE"
# Another run staging the same libraries is waited for.
exec {stage_lock}>"$FM_WINDOWS_STAGE.lock"
flock "$stage_lock"
stage_libraries
flock -u "$stage_lock"
phase_done "libraries staged ($FM_WINDOWS_STAGE)"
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
