#!/usr/bin/env bash
# Starts or stops the X server and window manager that the window tests
# share: xserver.sh start|stop STATE_FILE. The state file holds DISPLAY and
# the two process ids. Both are listed in the ledger of the run that starts
# them (run_ledger.sh): when no run has begun, the caller's, which is to
# stop them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

action=$1
state=$2

case $action in
start)
  need_tools Xvfb jwm xprop
  rm -f "$state"
  ledger_begin "$PPID"
  owned=""
  [ -z "$LEDGER_BEGUN" ] || owned=$LEDGER
  start_xvfb
  jwm -f "$here/jwmrc" >/dev/null 2>&1 &
  wm=$!
  ledger_process "$wm"
  # jwm announces itself on the root window once it manages windows.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "jwm did not start"
  printf 'export DISPLAY=%s\nXVFB_PID=%s\nWM_PID=%s\nX_LEDGER=%s\n' "$DISPLAY" "$XVFB_PID" "$wm" "$owned" >"$state"
  ;;
stop)
  [ -f "$state" ] || exit 0
  . "$state"
  kill "$WM_PID" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  # The ledger begun for the caller, now that nothing in it is left.
  [ -z "${X_LEDGER:-}" ] || rm -f "$X_LEDGER"
  rm -f "$state"
  ;;
esac
