#!/usr/bin/env bash
# Writes FILE.fon: the 24-point size (character height 32, the notice's big
# red line) of the bitmap font "MS Sans Serif", which Wine's own font of that
# name lacks and Windows 2000/XP has. Drawn from Wine's Tahoma, the face of
# the same design, at 32 pixels per em, in code page 1252.
#   ms_sans_serif_24pt.sh FILE.fon
set -euo pipefail
out=$1
fontforge -lang=ff -c '
  Open($1)
  Reencode("win")
  SetFontNames("MSSansSerif24", "MS Sans Serif", "MS Sans Serif")
  BitmapsAvail([32])
  BitmapsRegen([32])
  Generate($2, "fon")' /usr/share/wine/fonts/tahoma.ttf "$out" 2>/dev/null
[ -s "$out" ] || { echo "fontforge wrote no $out" >&2; exit 1; }

# A font asked for by its character height is matched on the cell height
# less the internal leading. The writer leaves the leading at 0, which makes
# the whole cell (40) the character height; Windows' own 24-point size has
# the space above the capitals as leading.
python3 - "$out" 32 <<'EOF'
import struct
import sys

path, height = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
ne = struct.unpack_from("<H", data, 0x3C)[0]
if data[ne:ne + 2] != b"NE":
    sys.exit(f"{path}: not a font file")
table = ne + struct.unpack_from("<H", data, ne + 0x24)[0]
shift = struct.unpack_from("<H", data, table)[0]
at = table + 2
fonts = 0
while True:
    kind, count = struct.unpack_from("<HH", data, at)
    at += 8
    if kind == 0:
        break
    for _ in range(count):
        offset = struct.unpack_from("<H", data, at)[0] << shift
        at += 12
        if kind != 0x8008:  # RT_FONT
            continue
        # dfPixHeight and dfInternalLeading in the font's header.
        cell = struct.unpack_from("<H", data, offset + 88)[0]
        if cell < height:
            sys.exit(f"{path}: cell of {cell} pixels is lower than {height}")
        struct.pack_into("<H", data, offset + 76, cell - height)
        fonts += 1
if fonts != 1:
    sys.exit(f"{path}: {fonts} fonts, expected one")
open(path, "wb").write(data)
EOF
