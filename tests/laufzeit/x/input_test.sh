#!/usr/bin/env bash
# What the user can do: the red line shows the credit in the title bar,
# Label8 and Esc change nothing, and OK by mouse, Enter or Space ends with 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools xdotool xprop xwininfo import compare
use_display "$1"
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d)

running() { kill -0 "$PID" 2>/dev/null || fail "Laufzeit ended: $1"; }

credit="Laufzeit 1.0 (2006) von EDV, Kreiskliniken Talbrunn, Lindenweg 4, 35791 Talbrunn"

# Label8 and Esc first; the click on the big red line after them shows, once
# its credit is in the title, that both have been handled.
start "Hallo"
shot_label8 "$work/before.png"
click 272 175   # Label8
xdotool key Escape
click 200 145   # the big red line
wait_for_title "$credit"
running "Label8 or Esc"
shot "$work/after.png" $(label8)
diff=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1) || true
[ "$diff" = 0 ] || fail "Label8 click changed Label8 ($diff pixels)"
xdotool key Return
finish "Enter"

start "Hallo"
xdotool key space
finish "Space"

start "Hallo"
click 276 288   # OK
finish "OK by mouse"
echo "ok"
