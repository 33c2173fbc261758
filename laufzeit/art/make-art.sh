#!/usr/bin/env bash
# Draws the logo and the application icon from the department's name with
# ImageMagick, then stores the logo in the form description, where the
# form reads it from. Run it after changing the artwork; commit all three.
set -euo pipefail
cd "$(dirname "$0")"

bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
plain=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Logo: 198 x 100 colour JPEG, no metadata, so the bytes are reproducible.
convert -size 198x100 gradient:'#123a6e'-'#3d7cc2' \
  -fill white -font "$bold" -pointsize 44 -annotate +12+54 'EDV' \
  -fill '#dce8f6' -font "$plain" -pointsize 13 \
  -annotate +13+76 'Kreiskliniken' -annotate +13+92 'Talbrunn' \
  -fill white -draw 'roundrectangle 134,18 184,56 4,4' \
  -fill '#7fd0f0' -draw 'rectangle 139,23 179,50' \
  -fill white -draw 'rectangle 154,56 164,64' -draw 'roundrectangle 144,64 174,69 2,2' \
  -strip -sampling-factor 1x1 -quality 92 logo.jpg

# Icon: 32 x 32 with 16 colours, for the Windows build's MAINICON.
convert -size 32x32 xc:none \
  -fill '#123a6e' -draw 'roundrectangle 0,0 31,31 5,5' \
  -fill white -draw 'rectangle 5,3 26,17' \
  -fill '#7fd0f0' -draw 'rectangle 7,5 24,15' \
  -fill white -draw 'rectangle 14,17 17,19' -draw 'rectangle 10,19 21,20' \
  -fill white -font "$bold" -pointsize 9 -annotate +5+30 'EDV' \
  -colors 16 -type PaletteAlpha Laufzeit.ico

# Picture.Data of Logo: class name as a length-prefixed string, byte count
# (4 bytes, little-endian), then the file.
size=$(stat -c %s logo.jpg)
hex=$( {
  printf '0A'; printf 'TJPEGImage' | od -An -v -tx1
  printf '%08x' "$size" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/'
  od -An -v -tx1 logo.jpg
} | tr -d ' \n' | tr a-f A-F)
block=$(printf '%s' "$hex" | fold -w 64 | sed 's/^/      /')
awk -v block="$block" '
  /^    Picture\.Data = \{$/ { print; print block "}"; skipping = 1; next }
  skipping && /\}$/ { skipping = 0; next }
  !skipping { print }
' ../Unit1.dfm > ../Unit1.dfm.new
mv ../Unit1.dfm.new ../Unit1.dfm
