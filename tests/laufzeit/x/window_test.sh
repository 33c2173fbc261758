#!/usr/bin/env bash
# The window as the window manager sees it: title, class and icon, place
# and size, the above state, the title bar functions; then a close request
# ends it with 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools xdotool xprop xwininfo wmctrl convert od
use_display "$1"
trap 'kill "${PID:-}" 2>/dev/null || true' EXIT

start "Hallo"

name=$(xprop -id "$WIN" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "Laufzeit"' ] || fail "title: $name"

class=$(xprop -id "$WIN" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "Laufzeit", "Laufzeit"' ] || fail "class: $class"

# The icon is the Windows build's, pixel for pixel: width, height, then one
# ARGB value a pixel (the colour of a transparent pixel does not count).
icon=$(xprop -id "$WIN" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/,/ /g')
argb() { awk '{ printf "%.0f\n", ($1 >= 16777216 ? $1 : 0) }'; }
expected=$(convert "$here/../../../laufzeit/art/Laufzeit.ico" -depth 8 rgba:- | od -An -v -tu1 |
  awk '{ for (i = 1; i <= NF; i += 4) printf "%.0f\n", $(i + 3) * 16777216 + $i * 65536 + $(i + 1) * 256 + $(i + 2) }' | argb)
read -r -a values <<<"$icon"
[ "${values[0]:-}x${values[1]:-}" = 32x32 ] || fail "icon: ${icon:0:80}"
[ "$(printf '%s\n' "${values[@]:2}" | argb)" = "$expected" ] || fail "icon differs from the Windows build's"

read -r cx cy < <(client_origin)
size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "537x319" ] || fail "client size $size"
# _NET_FRAME_EXTENTS: left, right, top, bottom. The frame's corner is where
# the form was designed to be.
read -r left _ top _ < <(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$((cx - left)),$((cy - top))" = "239,212" ] || fail "frame at $((cx - left)),$((cy - top)), client at $cx,$cy"

state=$(xprop -id "$WIN" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "not above: $state"

actions=$(xprop -id "$WIN" _NET_WM_ALLOWED_ACTIONS)
for wanted in _NET_WM_ACTION_CLOSE _NET_WM_ACTION_RESIZE _NET_WM_ACTION_MOVE; do
  [[ $actions == *"$wanted"* ]] || fail "$wanted missing: $actions"
done
for unwanted in _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT; do
  [[ $actions != *"$unwanted"* ]] || fail "$unwanted offered: $actions"
done

# The window manager's close, which sends WM_DELETE_WINDOW.
wmctrl -i -c "$WIN"
finish "close request"
echo "ok"
