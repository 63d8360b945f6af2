#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; skips what is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  ccache lld  # compiles kept between builds and clones; a faster linker
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  nlohmann-json3-dev libexpected-dev libcpp-httplib-dev
  libcurl4-openssl-dev libssl-dev libbrotli-dev brotli libicu-dev
  libsecret-1-dev gnome-keyring  # the data protection key, and a Secret Service for its tests
  libqpdf-dev libzip-dev zlib1g-dev libpng-dev
  libarchive-dev  # RAR archives, and the LZMA, XZ and Zstandard entries of zips
  unrar-free  # Debian's "unrar", which detection must not take for RAR's own
  libgtest-dev libgmock-dev libbenchmark-dev
  xdg-utils file desktop-file-utils  # generic xdg-open and the desktop entry check of the end-to-end tests
  trash-cli  # another program of the shared trash, which the trash tests check against
  openbox  # a window manager for the end-to-end tests of what the title bar does on a desktop
  7zip zip unzip libarchive-tools  # the archivers whose zip files the tests read and write
  zstd  # Zstandard data, which the tests put in a zip entry
  xvfb xauth dbus dbus-x11 x11-utils imagemagick xdotool xcompmgr xclip
  python3 python3-gi gir1.2-gtk-3.0  # the end-to-end tests' drag source, another program's window
  at-spi2-core gir1.2-atspi-2.0  # the end-to-end tests read a message box as a screen reader does
  clang-16 libclang-rt-16-dev  # fuzzing: libFuzzer, and std::source_location (clang 15 on)
  clang-format-14  # the C++ layout's check (scripts/check-format.sh); its version is the layout's
  # the web view's media player: containers and decoders for video previews (WebM/VP8 at least)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-libav  # H.264 and AAC, what most MP4 videos hold
  # thumbnails of WebP and AVIF pictures (GdkPixbuf reads the others itself)
  webp-pixbuf-loader libavif-gdk-pixbuf
  # the Windows back end: cross-built with MinGW-w64, its tests run under Wine
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
  osslsigncode  # signs the Windows tests' installers with a throw-away certificate
  dpkg-dev  # apt-get source unpacks the libraries that are cross-built from Debian's sources
  libglib2.0-bin  # gio: another program's trash, which the tests restore from
  # the disks of sticks and cards, made and loop-mounted by the copy and long-name tests
  exfatprogs exfat-fuse dosfstools fusefat ntfs-3g
)

missing=()
# Node.js may come from elsewhere than Debian's nodejs package; only add it when absent.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=false

# The Windows build cross-compiles libzip, libjpeg-turbo and qpdf from Debian's source packages:
# apt needs the source index of the same mirror and suites as the binary one.
deb_src_list=/etc/apt/sources.list.d/fm-deb-src.sources
if [ ! -f "$deb_src_list" ] && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm bookworm-updates' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $SUDO tee "$deb_src_list" >/dev/null
  $SUDO apt-get update -qq
  updated=true
fi

if [ ${#missing[@]} -gt 0 ]; then
  $updated || $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
