#!/usr/bin/env bash
# What the screen shows: the argument centred in red, cut at both sides when
# too wide, nothing without an argument; the logo drawn; arguments as typed,
# characters the form's faces lack from other faces.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools xdotool xprop xwininfo import convert identify compare
use_display "$1"
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d)

close() {
  xdotool key Return
  finish "Enter"
}

# A short text: centred, and the logo beside it is drawn.
start "Hallo Welt"
shot_label8 "$work/short.png"
expect_centred "$work/short.png" 2
expect_logo
close

# Too wide: red up to both edges, nothing beside the label or below it.
long="Dieser Text ist viel zu lang für die rote Zeile und wird an beiden Seiten abgeschnitten, nicht umgebrochen"
start "$long"
expect_cut_in_label8
shot "$work/below.png" 24 184 497 16
[ "$(red_count "$work/below.png")" = 0 ] || fail "red text below Label8"
close

# The longest argument Linux hands a program (128 KiB less its NUL; one of
# 1 MB cannot be passed at all): drawn like any text that is too wide.
start "$(head -c 131071 /dev/zero | tr '\0' M)"
shot_label8 "$work/longest.png"
expect_cut "$work/longest.png"
close

# Too wide with the visible part in the middle: the centre of the text
# stays in the centre of the label, so both ends are cut.
pad=$(printf '%*s' 90 '')
start "${pad}MMMM${pad}"
shot_label8 "$work/middle.png"
read -r w _ x _ < <(red_box "$work/middle.png")
[ "$w" -gt 10 ] || fail "middle of the text not shown"
centre=$((x + w / 2))
[ "$centre" -ge 244 ] && [ "$centre" -le 252 ] || fail "middle of a wide text at $centre, not 248"
close

# No argument: Label8 stays empty.
start
shot_label8 "$work/empty.png"
[ "$(red_count "$work/empty.png")" = 0 ] || fail "Label8 not empty without argument"
close

# UTF-8 as typed; the same words in Latin-1 bytes (not valid UTF-8) read as
# Windows-1252 and look the same; a second argument changes nothing.
start "Grüße aus Talbrunn"
shot_label8 "$work/utf8.png"
close
start "$(printf 'Gr\374\337e aus Talbrunn')" "zweites Argument"
shot_label8 "$work/latin1.png"
close
[ "$(red_count "$work/utf8.png")" -gt 50 ] || fail "UTF-8 argument not shown"
diff=$(compare -metric AE "$work/utf8.png" "$work/latin1.png" null: 2>&1) || true
[ "$diff" = 0 ] || fail "Latin-1 bytes or a second argument changed Label8 ($diff pixels)"

# A line break starts a line that Label8 cuts off; a tab moves on to the
# next tab stop.
expect_label8_breaks_and_tabs

# label8_box TEXT: "W H X Y" of the red text in Label8 showing TEXT.
label8_box() {
  start "$1"
  shot_label8 "$work/box.png"
  close
  red_box "$work/box.png"
}

# Characters the faces of the form lack come from the faces fontconfig
# offers for them (fonts-dejavu-core): Hebrew and an emoji are not the
# boxes that characters no face has are drawn as, and sit on the base line
# of the letters beside them; a combining mark sits on its letter, not
# beside it, above the letter's top.
nowhere=$'\U10FFFD'
start "x${nowhere}${nowhere}${nowhere}${nowhere} ${nowhere}x"
shot_label8 "$work/boxes.png"
close
start $'x\u05e9\u05dc\u05d5\u05dd \U0001F600x'
shot_label8 "$work/others.png"
close
diff=$(compare -metric AE "$work/boxes.png" "$work/others.png" null: 2>&1) || true
[ "$diff" != 0 ] || fail "Hebrew and emoji drawn as boxes"
read -r _ h _ y < <(label8_box "xxxxx")
read -r _ hebrew_h _ hebrew_y < <(label8_box $'x\u05e9\u05dc\u05d5x')
[ $((hebrew_y + hebrew_h)) = $((y + h)) ] || fail "Hebrew's base line at $((hebrew_y + hebrew_h)), not $((y + h))"
read -r plain_w plain_h _ plain_y < <(label8_box "xeex")
read -r marked_w marked_h _ marked_y < <(label8_box $'xe\u0301ex')
[ $((marked_w - plain_w)) -le 2 ] && [ $((plain_w - marked_w)) -le 2 ] && [ "$marked_y" -lt "$plain_y" ] &&
  [ $((marked_y + marked_h)) = $((plain_y + plain_h)) ] ||
  fail "combining mark not on its letter: ${marked_w}x$marked_h at row $marked_y, without it ${plain_w}x$plain_h at $plain_y"
echo "ok"
