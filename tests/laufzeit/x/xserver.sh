#!/usr/bin/env bash
# Starts or stops the X server and window manager that the window tests
# share: xserver.sh start|stop STATE_FILE. The state file holds DISPLAY and
# the two process ids.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

action=$1
state=$2

case $action in
start)
  need_tools Xvfb jwm xprop
  rm -f "$state"
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -displayfd picks a free display number and reports it once ready.
  Xvfb -displayfd 3 -noreset -dpi 96 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 10 number <"$fifo" || { rm -f "$fifo"; kill "$xvfb" 2>/dev/null; echo "Xvfb did not start" >&2; exit 1; }
  rm -f "$fifo"
  export DISPLAY=:$number
  jwm -f "$here/jwmrc" >/dev/null 2>&1 &
  wm=$!
  # jwm announces itself on the root window once it manages windows.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "jwm did not start" >&2; exit 1; }
  printf 'export DISPLAY=%s\nXVFB_PID=%s\nWM_PID=%s\n' "$DISPLAY" "$xvfb" "$wm" >"$state"
  ;;
stop)
  [ -f "$state" ] || exit 0
  . "$state"
  kill "$WM_PID" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$state"
  ;;
esac
