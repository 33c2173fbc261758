#!/usr/bin/env bash
# On a display without a window manager nobody hands out the focus, so the
# form counts as active once shown: the argument still appears.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools Xvfb xdotool xwininfo import convert
ledger_begin
trap 'kill "${PID:-}" 2>/dev/null || true; kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"; ledger_end' EXIT
work=$(mktemp -d)
ledger_note dir "$work"
start_xvfb

"$LAUFZEIT" "Ohne Fenstermanager" &
PID=$!
WIN=$(timeout 10 xdotool search --sync --onlyvisible --name '^Laufzeit$' | head -n 1) || fail "no window"
shot_label8 "$work/label8.png"
[ "$(red_count "$work/label8.png")" -gt 50 ] || fail "Label8 empty without a window manager"

# The pointer's window has the keyboard here.
read -r ox oy < <(client_origin)
xdotool mousemove $((ox + 100)) $((oy + 100)) key Return
finish "Enter"
echo "ok"
