#!/usr/bin/env bash
# Laufzeit.exe under Wine, on the X server and window manager of the Linux
# window tests: the window as the system and the window manager see it,
# what the screen shows, the credit on a click of the red line, and the
# ways out (OK, Enter, the close button), each with exit code 0.
#   laufzeit_test.sh STATE_FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../laufzeit/x/lib.sh"
. "$here/lib.sh"
need_tools wine xdotool xprop xwininfo wmctrl import convert identify compare diff
use_display "$1"
# Wine reads the arguments it hands on in the locale's character set.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The helpers start $LAUFZEIT and wait for its process: exec keeps the id.
LAUFZEIT=$work/laufzeit
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$WINDOWS_BIN/Laufzeit.exe" >"$LAUFZEIT"
chmod +x "$LAUFZEIT"
# Each start also starts Wine's desktop process, which takes a few seconds.
START_TRIES=300

start "Stationsdokumentation"

# The window manager's view: title, client size, kept above.
[ "$(title)" = Laufzeit ] || fail "title: $(title)"
size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = 537x319 ] || fail "client size $size"
[[ $(xprop -id "$WIN" _NET_WM_STATE) == *_NET_WM_STATE_ABOVE* ]] || fail "not kept above"
actions=$(xprop -id "$WIN" _NET_WM_ALLOWED_ACTIONS)
[[ $actions == *_NET_WM_ACTION_CLOSE* && $actions != *MINIMIZE* && $actions != *MAXIMIZE* ]] ||
  fail "title bar functions: $actions"

# The system's view: the frame where it was designed, its border and
# buttons, top-most, and the focus on the push button.
wine "$WINDOWS_TOOLS/window_info.exe" TMeldung >"$work/window.txt" 2>/dev/null || true
diff -u "$here/expected/window_Laufzeit.txt" "$work/window.txt" >&2 || fail "window as the system sees it"

# The screen, checked as for the Linux build: the argument centred in red
# in Label8 (497 x 16 at 24,168), the logo drawn.
shot_red "$work/label8.png" 24 168 497 16
expect_centred "$work/label8.png" 2
expect_logo
keep_window laufzeit-windows-96dpi
# The bold texts, to compare with the same texts drawn regular below.
shot_dark "$work/label1.png" 24 200 510 20
shot_dark "$work/label2.png" 24 232 510 13
shot_dark "$work/label3.png" 24 248 510 13
shot_dark "$work/ok.png" 262 280 30 18
# The big red line is painted by the form and still takes the click.
click 200 145
[ "$(title)" = "Laufzeit 1.0 (2006) von EDV, Kreiskliniken Talbrunn, Lindenweg 4, 35791 Talbrunn" ] ||
  fail "credit caption: $(title)"
click 276 288   # OK
finish
[ "$CODE" = 0 ] || fail "OK: exit code $CODE"

# Near the longest command line Windows takes (32767 characters): cut at
# both sides of Label8 like any text too wide, then Enter ends it.
start "$(head -c 30000 /dev/zero | tr '\0' M)"
shot_red "$work/longest.png" 24 168 497 16
expect_cut "$work/longest.png"
xdotool key Return
finish
[ "$CODE" = 0 ] || fail "Enter: exit code $CODE"

start
wmctrl -i -c "$WIN"
finish
[ "$CODE" = 0 ] || fail "close button: exit code $CODE"

# Bold as bold: each bold text about a pixel wider in the stroke than the
# same text drawn regular by a sample form at the same size and place, and
# the autosized ones as wide as designed.
MUSTER=$work/muster
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$WINDOWS_TOOLS/Muster.exe" >"$MUSTER"
chmod +x "$MUSTER"
PROGRAM=$MUSTER TITLE=Muster start
shot_dark "$work/regular1.png" 24 200 510 20
shot_dark "$work/regular2.png" 24 232 510 13
shot_dark "$work/regular3.png" 24 248 510 13
shot_dark "$work/regular_ok.png" 24 280 30 18
shot_dark "$work/ground1.png" 0 8 537 20
shot_dark "$work/ground2.png" 0 40 537 13
shot_dark "$work/ground3.png" 0 64 537 13
wmctrl -i -c "$WIN"
finish
for name in 1 2 3; do
  expect_bolder "Label$name" "$work/label$name.png" "$work/regular$name.png"
done
expect_bolder Button1 "$work/ok.png" "$work/regular_ok.png"
# The sample form's bold labels on their grey ground show the widths they
# take. Wine leaves out the overhang that Windows adds to a bold text's
# extent, a pixel.
expect_designed_width Label1 "$work/ground1.png" 488 2
expect_designed_width Label2 "$work/ground2.png" 416 2
expect_designed_width Label3 "$work/ground3.png" 486 2

# Every letter whole: the marks above capitals inside Label8.
expect_marks_in_label8
# A line break starts a line that Label8 cuts off; a tab moves on to the
# next tab stop.
expect_label8_breaks_and_tabs

# Other screens: with Wine's LogPixels at 120 and 192 the form is scaled
# from its 96 pixels per inch as it is read, as on Linux: the client area,
# the labels in place, the red line centred and cut in its scaled bounds,
# OK at its scaled place.
scale() { echo $((($1 * dpi * 2 + 96) / 192)); }
scalable_ms_sans_serif
for dpi in 120 192; do
  echo "at $dpi dpi"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # The setting is read when Wine starts.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  start "Hallo"
  size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$size" = "$(scale 537)x$(scale 319)" ] || fail "$dpi dpi: client size $size"
  l8x=$(scale 24) l8y=$(scale 168)
  shot_red "$work/dpi.png" "$l8x" "$l8y" $(($(scale 521) - l8x)) $(($(scale 184) - l8y))
  # At the sizes for which Wine's Tahoma carries bitmaps Wine draws it
  # narrower than it measures it (a pixel per two or three letters), so the
  # ink of a short text sits a little left of centre.
  expect_centred "$work/dpi.png" $(((3 * dpi + 95) / 96))
  # Each bold label's text starts at its scaled left edge, inside it, and
  # ends inside the window.
  for label in 200:220 232:245 248:261; do
    top=$(scale "${label%:*}") bottom=$(scale "${label#*:}")
    shot_dark "$work/label.png" "$(scale 24)" "$top" $(($(scale 537) - $(scale 24))) $((bottom - top))
    read -r w h x _ < <(dark_box "$work/label.png")
    [ "$h" -gt 0 ] && [ "$x" -le 2 ] && [ $((x + w)) -lt $(($(scale 537) - $(scale 24))) ] ||
      fail "$dpi dpi: label at $label not at its scaled place (${w}x$h at $x)"
  done
  keep_window "laufzeit-windows-${dpi}dpi"
  click $((($(scale 248) + $(scale 305)) / 2)) $((($(scale 272) + $(scale 305)) / 2))
  finish
  [ "$CODE" = 0 ] || fail "$dpi dpi: OK by mouse: exit code $CODE"
  # Too wide: cut at both scaled edges of Label8, nothing beside them.
  start "$(head -c 300 /dev/zero | tr '\0' M)"
  expect_cut_in "$l8x" "$l8y" $(($(scale 521) - l8x)) $(($(scale 184) - l8y))
  close_by_enter
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
bitmap_ms_sans_serif
wineserver -k 2>/dev/null || true
echo "ok"
