#!/usr/bin/env bash
# Other screens: with Xft.dpi at 120 and 192 in the X server's resources
# (and at 96, as without), the form is scaled from its 96 pixels per inch as
# it is read: the client area, the labels and the button in place, the red
# line centred in its scaled bounds and cut at them. The window stays where
# it was designed to be.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools Xvfb jwm xdotool xprop xwininfo import convert identify
work=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; bash "$here/xserver.sh" stop "$work/x"; rm -rf "$work"' EXIT
# Room for the form at twice its size.
XVFB_SCREEN=2048x1536 bash "$here/xserver.sh" start "$work/x"
use_display "$work/x"

# MulDiv as the class library rounds: halves away from zero.
scale() { echo $((($1 * dpi * 2 + 96) / 192)); }

for dpi in 96 120 192; do
  echo "at $dpi dpi"
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"

  start "Stationsdokumentation"
  size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$size" = "$(scale 537)x$(scale 319)" ] || fail "$dpi dpi: client size $size"
  read -r cx cy < <(client_origin)
  read -r left _ top _ < <(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ "$((cx - left)),$((cy - top))" = "239,212" ] || fail "$dpi dpi: frame at $((cx - left)),$((cy - top))"

  # Label8, scaled from 24,168 to 521,184: the text centred in it.
  l8x=$(scale 24) l8y=$(scale 168)
  l8w=$(($(scale 521) - l8x)) l8h=$(($(scale 184) - l8y))
  shot_red "$work/short.png" "$l8x" "$l8y" "$l8w" "$l8h"
  expect_centred "$work/short.png" 2

  # Label1, scaled from 24,200: its text starts at its left edge, inside it.
  shot "$work/label1.png" "$(scale 24)" "$(scale 200)" "$(scale 500)" $(($(scale 220) - $(scale 200)))
  box=$(convert "$work/label1.png" -colorspace gray -threshold 50% -negate -format '%@' info:)
  [[ $box =~ ^[0-9]+x[0-9]+\+([0-9]+)\+ ]] && [ "${BASH_REMATCH[1]}" -le 2 ] ||
    fail "$dpi dpi: Label1 not at its scaled place ($box)"

  keep_window "laufzeit-${dpi}dpi"

  # OK, scaled from 248,272 to 305,305: a click in its middle ends the program.
  click $((($(scale 248) + $(scale 305)) / 2)) $((($(scale 272) + $(scale 305)) / 2))
  finish
  [ "$CODE" = 0 ] || fail "$dpi dpi: OK by mouse: exit code $CODE"

  # Too wide: cut at both scaled edges, nothing beside them.
  start "$(head -c 300 /dev/zero | tr '\0' M)"
  expect_cut_in "$l8x" "$l8y" "$l8w" "$l8h"
  kill "$PID"
  wait "$PID" 2>/dev/null || true
done
echo "ok"
