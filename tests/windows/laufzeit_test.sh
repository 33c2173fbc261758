#!/usr/bin/env bash
# Laufzeit.exe under Wine, on the X server and window manager of the Linux
# window tests: the window as the system and the window manager see it,
# what the screen shows, the credit on a click of the red line, and the
# ways out (OK, Enter, the close button), each with exit code 0; the
# accelerator characters as the Linux build shows them.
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
# in Label8, the logo drawn.
shot_label8 "$work/label8.png"
expect_centred "$work/label8.png" 2
expect_logo
keep_window laufzeit-windows-96dpi
# The big red line is painted by the form and still takes the click.
click 200 145
[ "$(title)" = "Laufzeit 1.0 (2006) von EDV, Kreiskliniken Talbrunn, Lindenweg 4, 35791 Talbrunn" ] ||
  fail "credit caption: $(title)"
click 276 288   # OK
finish "OK"

# Near the longest command line Windows takes (32767 characters): cut at
# both sides of Label8 like any text too wide, then Enter ends it.
start "$(head -c 30000 /dev/zero | tr '\0' M)"
expect_cut_in_label8
xdotool key Return
finish "Enter"

start
wmctrl -i -c "$WIN"
finish "close button"

# Bold as bold: each bold text about a pixel wider in the stroke than the
# same text drawn regular by a sample form at the same size and place, and
# the autosized ones as wide as designed. Wine leaves out the overhang that
# Windows adds to a bold text's extent, a pixel.
MUSTER=$work/muster
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$WINDOWS_TOOLS/Muster.exe" >"$MUSTER"
chmod +x "$MUSTER"
expect_bold_texts "$work" 2

# Every letter whole: the marks above capitals inside Label8.
expect_marks_in_label8
# A line break starts a line that Label8 cuts off; a tab moves on to the
# next tab stop.
expect_label8_breaks_and_tabs

# Accelerator characters as the label draws them ("&&" one "&", a single
# "&" not drawn and the character after it underlined, the last one before
# a line's first tab, a "&" at the end drawn): the Linux build shows each
# text exactly as this one. The screenshots side by side, the Linux build's
# above, go to SCREENSHOT_DIR/accelerators.png.
sides=()
for text in "&Hallo && W&elt &" $'T&ab\t&x' "&&&x &Ärger A&"; do
  n=${#sides[@]}
  start "$text"
  shot_label8 "$work/windows-$n.png"
  close_by_enter
  PROGRAM=$HOST_BUILD/bin/Laufzeit start "$text"
  shot_label8 "$work/linux-$n.png"
  close_by_enter
  sides+=("$work/linux-$n.png" "$work/windows-$n.png")
  [ "$(red_count "$work/windows-$n.png")" -gt 50 ] || fail "accelerators: nothing shown for $text"
  diff=$(compare -metric AE "$work/linux-$n.png" "$work/windows-$n.png" null: 2>&1) || true
  [ "$diff" = 0 ] || fail "accelerators: $text shown otherwise on Linux ($diff pixels differ)"
done
if [ -n "${SCREENSHOT_DIR:-}" ]; then
  mkdir -p "$SCREENSHOT_DIR"
  convert "${sides[@]}" -append "$SCREENSHOT_DIR/accelerators.png"
fi

# Other screens: with Wine's LogPixels at 120 and 192 the form is scaled
# from its 96 pixels per inch as it is read, as on Linux: the client area,
# the labels in place, the red line centred and cut in its scaled bounds,
# OK at its scaled place; below 96 dpi the form keeps its design.
set_log_pixels() {
  wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f || fail "cannot set LogPixels to $1"
  # The setting is read when Wine starts.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
client_size() { xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
scalable_ms_sans_serif
set_log_pixels 72
start "Hallo"
[ "$(client_size)" = 537x319 ] || fail "72 dpi: client size $(client_size)"
close_by_enter
for dpi in 120 192; do
  echo "at $dpi dpi"
  set_log_pixels "$dpi"
  start "Hallo"
  [ "$(client_size)" = "$(scale 537 "$dpi")x$(scale 319 "$dpi")" ] || fail "$dpi dpi: client size $(client_size)"
  shot_label8 "$work/dpi.png" "$dpi"
  # At the sizes for which Wine's Tahoma carries bitmaps Wine draws it
  # narrower than it measures it (a pixel per two or three letters), so the
  # ink of a short text sits a little left of centre.
  expect_centred "$work/dpi.png" $(((3 * dpi + 95) / 96))
  # Each bold label's text starts at its scaled left edge, inside it, and
  # ends inside the window.
  for label in 200:220 232:245 248:261; do
    top=$(scale "${label%:*}" "$dpi") bottom=$(scale "${label#*:}" "$dpi") left=$(scale 24 "$dpi")
    shot_dark "$work/label.png" "$left" "$top" $(($(scale 537 "$dpi") - left)) $((bottom - top))
    read -r w h x _ < <(dark_box "$work/label.png")
    [ "$h" -gt 0 ] && [ "$x" -le 2 ] && [ $((x + w)) -lt $(($(scale 537 "$dpi") - left)) ] ||
      fail "$dpi dpi: label at $label not at its scaled place (${w}x$h at $x)"
  done
  keep_window "laufzeit-windows-${dpi}dpi"
  click $((($(scale 248 "$dpi") + $(scale 305 "$dpi")) / 2)) $((($(scale 272 "$dpi") + $(scale 305 "$dpi")) / 2))
  finish "$dpi dpi: OK by mouse"
  # Too wide: cut at both scaled edges of Label8, nothing beside them.
  start "$(head -c 300 /dev/zero | tr '\0' M)"
  expect_cut_in_label8 "$dpi"
  close_by_enter
done
wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f || fail "cannot set LogPixels to 96"
bitmap_ms_sans_serif
wineserver -k 2>/dev/null || true
echo "ok"
