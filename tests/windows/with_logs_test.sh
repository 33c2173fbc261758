#!/usr/bin/env bash
# tests/windows/uptime-with-logs as a user runs it: the program's bytes
# alone on standard output, its status, EVENTLOG_DIR and LC_ALL passed
# through, on this host's build (WINDOWS_TEST_ARCH=$WINDOWS_ARCH).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools cmp od
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
now=$(date +%s)
# A span of 1 day, 2:03:30: its minutes stay the same for half a minute.
printf '1 %s info 6009 EventLog\n2 %s info 7000 Srv\n' $((now - 93810)) $((now - 60)) |
  "$HOST_BUILD/bin/evt-fixture" "$work/PC1.evt"

# check STATUS WANT ENV... -- ARGS...: runs the command with ENV set.
check() {
  local status=$1 want=$2
  shift 2
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  local code=0
  env -u LANGUAGE "${settings[@]}" WINDOWS_TEST_ARCH="$WINDOWS_ARCH" bash "$here/uptime-with-logs" "$@" \
    >"$work/out" 2>"$work/err" || code=$?
  printf '%b' "$want" >"$work/want"
  if [ "$code" != "$status" ] || ! cmp -s "$work/out" "$work/want"; then
    echo "FAIL: uptime-with-logs $* (${settings[*]}): status $code (not $status), standard output:" >&2
    show "$work/out" >&2
    echo "  wanted:" >&2
    show "$work/want" >&2
    sed 's/^/  stderr: /' "$work/err" >&2
    failures=$((failures + 1))
  fi
}
check 0 '1 2 3' EVENTLOG_DIR="$work" LC_ALL=C -- /f '%D %H %M' /s PC1
check 0 '1 Tage\r\n2 Stunden\r\n' EVENTLOG_DIR="$work" LC_ALL=de_DE.UTF-8 -- /f '%D Tage\n%H Stunden\n' /s pc1
check 255 'OpenEventLog-Fehler: RPC-Server nicht verf\x81gbar.\r\r\n' EVENTLOG_DIR="$work" LC_ALL=de_DE.UTF-8 -- /s PC2
check 255 "The argument /x is not known!\r\nType 'uptime /?' to get help.\r\n" LC_ALL=C -- /x
[ "$failures" = 0 ] || fail "$failures checks failed"
echo "ok"
