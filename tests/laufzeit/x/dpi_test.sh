#!/usr/bin/env bash
# Other screens: with Xft.dpi at 120 and 192 in the X server's resources
# (and at 96, as without), the form is scaled from its 96 pixels per inch as
# it is read: the client area, the labels and the button in place, the red
# line centred in its scaled bounds and cut at them. The window stays where
# it was designed to be. Resolutions beyond what the platform offers are
# taken as the nearest it offers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools Xvfb jwm xdotool xprop xwininfo wmctrl import convert identify
ledger_begin
work=$(mktemp -d)
ledger_note dir "$work"
trap 'kill "${PID:-}" 2>/dev/null || true; bash "$here/xserver.sh" stop "$work/x"; rm -rf "$work"; ledger_end' EXIT
# Room for the form at five times its size.
XVFB_SCREEN=2944x1856 bash "$here/xserver.sh" start "$work/x"
use_display "$work/x"

set_dpi() { xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$1")"; }

# expect_form_at DPI: the started window's client area scaled to DPI, its
# frame where it was designed to be.
expect_form_at() {
  local size cx cy left top
  size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$size" = "$(scale 537 "$1")x$(scale 319 "$1")" ] || fail "$1 dpi: client size $size"
  read -r cx cy < <(client_origin)
  read -r left _ top _ < <(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ "$((cx - left)),$((cy - top))" = "239,212" ] || fail "$1 dpi: frame at $((cx - left)),$((cy - top))"
}

for dpi in 96 120 192; do
  echo "at $dpi dpi"
  set_dpi "$dpi"
  start "Stationsdokumentation"
  expect_form_at "$dpi"

  # The text centred in Label8's scaled bounds.
  shot_label8 "$work/short.png" "$dpi"
  expect_centred "$work/short.png" 2

  # Label1, scaled from 24,200: its text starts at its left edge, inside it.
  shot "$work/label1.png" "$(scale 24 "$dpi")" "$(scale 200 "$dpi")" "$(scale 500 "$dpi")" \
    $(($(scale 220 "$dpi") - $(scale 200 "$dpi")))
  box=$(convert "$work/label1.png" -colorspace gray -threshold 50% -negate -format '%@' info:)
  [[ $box =~ ^[0-9]+x[0-9]+\+([0-9]+)\+ ]] && [ "${BASH_REMATCH[1]}" -le 2 ] ||
    fail "$dpi dpi: Label1 not at its scaled place ($box)"

  keep_window "laufzeit-${dpi}dpi"

  # OK, scaled from 248,272 to 305,305: a click in its middle ends the program.
  click $((($(scale 248 "$dpi") + $(scale 305 "$dpi")) / 2)) $((($(scale 272 "$dpi") + $(scale 305 "$dpi")) / 2))
  finish "$dpi dpi: OK by mouse"

  # Too wide: cut at both scaled edges, nothing beside them.
  start "$(head -c 300 /dev/zero | tr '\0' M)"
  expect_cut_in_label8 "$dpi"
  kill "$PID"
  wait "$PID" 2>/dev/null || true
done

# Settings outside what the platform offers: below 96 dpi the form keeps
# its design, above 480 it is scaled to 480; a value that is no number is
# taken as 96.
for setting in 24:96 72:96 481:480 1000:480 hoch:96; do
  set_dpi "${setting%:*}"
  start "Hallo"
  expect_form_at "${setting#*:}"
  close_window
done
echo "ok"
