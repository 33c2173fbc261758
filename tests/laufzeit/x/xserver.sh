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
  start_xvfb
  jwm -f "$here/jwmrc" >/dev/null 2>&1 &
  wm=$!
  # jwm announces itself on the root window once it manages windows.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "jwm did not start"
  printf 'export DISPLAY=%s\nXVFB_PID=%s\nWM_PID=%s\n' "$DISPLAY" "$XVFB_PID" "$wm" >"$state"
  ;;
stop)
  [ -f "$state" ] || exit 0
  . "$state"
  kill "$WM_PID" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$state"
  ;;
esac
