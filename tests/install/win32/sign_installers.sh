#!/usr/bin/env bash
# Makes the installers that the Windows installer tests verify, from the argument recorder
# (a small program): signed by the test publisher with a throw-away certificate made here, signed
# by someone else, signed and then altered, and unsigned.
# Usage: sign_installers.sh <output folder> <argument recorder .exe>
set -euo pipefail
out=$1
program=$2
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

certificate() {  # name, common name
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$2" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}
sign() {  # certificate, input, output
  osslsigncode sign -certs "$work/$1.pem" -key "$work/$1.key" -in "$2" -out "$3" >/dev/null
}

certificate publisher "Zemrath Test Publisher"
certificate other "Someone Else"
cp "$program" "$out/unsigned.exe"
sign publisher "$program" "$out/signed.exe"
# The generic policy tells packages by their content: a signed program named as a package
# takes the package's road.
cp "$out/signed.exe" "$out/Setup Package.MSI"
sign other "$program" "$out/other publisher.exe"
cp "$out/signed.exe" "$out/altered.exe"
# One byte of the code changed after signing: the signature no longer matches.
printf 'X' | dd of="$out/altered.exe" bs=1 seek=1200 conv=notrunc status=none
