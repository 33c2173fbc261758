#!/usr/bin/env bash
# Laufzeit.exe under Wine, on the X server and window manager of the Linux
# window tests: the window as the system and the window manager see it,
# what the screen shows, the credit on a click of the red line, and the
# ways out (OK, Enter, the close button), each with exit code 0.
#   laufzeit_test.sh STATE_FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../laufzeit/x/lib.sh"
need_tools wine xdotool xprop xwininfo wmctrl import convert identify diff
use_display "$1"
work=$(mktemp -d)
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The helpers start $LAUFZEIT and wait for its process: exec keeps the id.
LAUFZEIT=$work/laufzeit
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$WINDOWS_BIN/Laufzeit.exe" >"$LAUFZEIT"
chmod +x "$LAUFZEIT"
# Each start also starts Wine's desktop process, which takes a few seconds.
START_TRIES=300

start "Hallo Welt"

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
# The margins are measured on the ink; the text is centred by its advance,
# which Tahoma's side bearings make a pixel or two wider on one side.
expect_centred "$work/label8.png" 3
expect_logo
keep_window laufzeit-windows-96dpi
# The bold texts, to compare with the same texts drawn regular below.
shot_dark "$work/label1.png" 24 200 510 20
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

# Bold as bold: the bold texts at 16 pixels about a pixel wider in the
# stroke than the same texts drawn regular by a sample form at the same size
# and place. Label2 and Label3 (11 pixels) are left out: Wine draws Tahoma
# at that size from the face's bitmaps and makes those hardly any bolder.
MUSTER=$work/muster
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$WINDOWS_TOOLS/Muster.exe" >"$MUSTER"
chmod +x "$MUSTER"
PROGRAM=$MUSTER TITLE=Muster start
shot_dark "$work/regular1.png" 24 200 510 20
shot_dark "$work/regular_ok.png" 24 280 30 18
wmctrl -i -c "$WIN"
finish
expect_bolder Label1 "$work/label1.png" "$work/regular1.png"
expect_bolder Button1 "$work/ok.png" "$work/regular_ok.png"

# Other screens: with Wine's LogPixels at 120 and 192 the form is scaled
# from its 96 pixels per inch as it is read, as on Linux: the client area,
# the red line centred in its scaled bounds, OK at its scaled place.
scale() { echo $((($1 * dpi * 2 + 96) / 192)); }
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
  # The side bearings that put the ink off centre grow with the font.
  expect_centred "$work/dpi.png" $(((3 * dpi + 95) / 96))
  click $((($(scale 248) + $(scale 305)) / 2)) $((($(scale 272) + $(scale 305)) / 2))
  finish
  [ "$CODE" = 0 ] || fail "$dpi dpi: OK by mouse: exit code $CODE"
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
echo "ok"
