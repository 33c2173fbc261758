#!/usr/bin/env bash
# A start and an end of the notice leave the system as it was: no toolkit
# preferences (the system's and the user's), no font cache outside the
# user's own, nothing new in the user's home.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools xdotool xprop
use_display "$1"
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d)
home=$work/home
mkdir "$home"

# Every file and folder under the places a toolkit or the font library
# writes to, with its mode and modification time; a place that does not
# exist is listed as missing.
snapshot() {
  local place
  for place in /etc/fltk /var/cache/fontconfig /usr/share/wine/fonts "$home"; do
    if [ -e "$place" ]; then
      find "$place" -path "$home/.cache/fontconfig" -prune -o -printf '%p %m %T@\n'
    else
      echo "$place missing"
    fi
  done | sort
}

snapshot >"$work/before"
HOME=$home start "Hallo"
xdotool key Return
finish "Enter"
snapshot >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "files changed by a start and an end of Laufzeit"
echo "ok"
