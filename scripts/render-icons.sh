#!/usr/bin/env bash
# Renders the application's pictures from their SVG sources in icons/src/ and writes the
# results that the repository keeps: the page's logo and icon previews, the icon variants
# installed beside the program with the Windows bundle icon, and the 16 x 16 window icon
# compiled into the program.
# Needs rsvg-convert (Debian: librsvg2-bin) and python3. Not part of the build.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/icons/src"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }

render() {  # render SVG SIZE OUTPUT
  mkdir -p "$(dirname "$3")"
  rsvg-convert --width "$2" --height "$2" --keep-aspect-ratio "$src/$1.svg" --output "$3"
}

render mascot 1024 "$root/frontend/public/logo.png"
for variant in mascot folder folder-mascot; do
  render "$variant" 128 "$root/frontend/public/app-icons/$variant.png"
  render "$variant" 256 "$root/icons/$variant.png"
done
render mascot 512 "$root/icons/icon.png"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The Windows bundle's icon: one file holding the mascot at the sizes the shell picks from.
for size in 16 32 48 256; do render mascot "$size" "$work/ico-$size.png"; done
python3 - "$root/icons/icon.ico" "$work"/ico-{16,32,48,256}.png <<'PY'
import struct, sys
images = [open(path, 'rb').read() for path in sys.argv[2:]]
sizes = [struct.unpack('>II', data[16:24]) for data in images]
offset = 6 + 16 * len(images)
with open(sys.argv[1], 'wb') as out:
    out.write(struct.pack('<HHH', 0, 1, len(images)))
    for data, (width, height) in zip(images, sizes):
        # A size of 256 is written as 0; the entries hold PNG data, 32 bits a pixel.
        out.write(struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    for data in images:
        out.write(data)
PY

# The default window icon as raw RGBA rows, top to bottom, not premultiplied.
small="$work/default-16.png"
render mascot 16 "$small"
python3 - "$small" "$root/context/default_icon_rgba.inc" <<'PY'
import struct, sys, zlib

def read_rgba(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), 'expected 8-bit RGBA, not interlaced'
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], prev[x - 4] if x >= 4 else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return b''.join(rows)

pixels = read_rgba(sys.argv[1])
assert len(pixels) == 16 * 16 * 4
with open(sys.argv[2], 'w') as out:
    out.write('// 16 x 16 RGBA pixels of the mascot, written by scripts/render-icons.sh.\n')
    for row in range(16):
        out.write(''.join(f'{v},' for v in pixels[row * 64:(row + 1) * 64]) + '\n')
PY
echo "rendered into frontend/public, icons and context/default_icon_rgba.inc"
