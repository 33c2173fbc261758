#!/usr/bin/env bash
# Runs killed with SIGKILL: the next run to begin ends their processes
# (those listed, and those that only carry the run's name, such as an
# orphaned child), removes their folders and says so; a run beside it that
# still lives keeps all it has. The X server the window tests share is
# started for a caller that is then killed, as ctest can be.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checks.sh"
need_tools Xvfb jwm xprop setsid
work=$(mktemp -d)
export UPTIME_TEST_LEDGERS=$work/ledgers
. "$here/run_ledger.sh"
owners=()
cleanup() {
  local pid ready
  for pid in "${owners[@]}"; do kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  for ready in "$work"/*.ready; do
    [ ! -s "$ready" ] || end_processes "$(run_processes "$(cat "$ready")")"
  done
  [ ! -f "$work/x.env" ] || bash "$here/../laufzeit/x/xserver.sh" stop "$work/x.env"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
unset UPTIME_TEST_RUN

# owner NAME: a run that lists a folder and a process, and starts one more
# in a session of its own that only its name leads to; it says "ready" in
# $work/NAME.ready with its run's name and waits.
owner() {
  bash -c '
    . "$1/run_ledger.sh"
    ledger_begin
    mkdir "$2/$3.folder"
    ledger_note dir "$2/$3.folder"
    sleep 1000 &
    ledger_process $!
    setsid sleep 1001 &
    echo "$UPTIME_TEST_RUN" >"$2/$3.ready"
    wait' owner "$here" "$work" "$1" &
  owners+=($!)
  until [ -s "$work/$1.ready" ]; do sleep 0.1; done
}
owner live
owner dead
live=$(cat "$work/live.ready")
dead=$(cat "$work/dead.ready")
dead_processes=$(run_processes "$dead")
[ "$(wc -l <<<"$dead_processes")" -ge 2 ] || problem "the run to be killed has not its processes: $dead_processes"

# The X server of a caller that ends killed.
bash -c 'bash "$1" start "$2"; echo started; sleep 1000' caller "$here/../laufzeit/x/xserver.sh" "$work/x.env" >"$work/caller.out" &
caller=$!
owners+=("$caller")
until grep -q started "$work/caller.out"; do
  kill -0 "$caller" 2>/dev/null || fail "xserver.sh did not start"
  sleep 0.1
done
. "$work/x.env"
kill -KILL "$caller" "${dead%-*}"
wait "$caller" "${dead%-*}" 2>/dev/null || true

ledger_begin 2>"$work/notes"
cat "$work/notes"
for pid in $(awk '{print $1}' <<<"$dead_processes") "$XVFB_PID" "$WM_PID"; do
  [ ! -d "/proc/$pid" ] || problem "process $pid of a dead run left: $(cat "/proc/$pid/cmdline" | tr '\0' ' ')"
done
[ ! -e "$work/dead.folder" ] || problem "the dead run's folder left"
grep -q "^note: run ${dead%-*} ended without cleaning up; removed what it left:" "$work/notes" ||
  problem "the dead run's leftovers not said"
grep -q "^  folder $work/dead.folder" "$work/notes" || problem "the dead run's folder not named"
grep -q "^note: run $caller ended without cleaning up" "$work/notes" || problem "the X server's caller's leftovers not said"
grep -q "Xvfb" "$work/notes" || problem "the X server not named"
[ "$FORGOTTEN_RUNS" = 2 ] || problem "$FORGOTTEN_RUNS dead runs cleaned up after, not 2"
[ -d "$work/live.folder" ] || problem "the live run's folder removed"
[ "$(run_processes "$live" | wc -l)" -ge 2 ] || problem "the live run's processes ended"
ledger_end
[ "$(ls "$UPTIME_TEST_LEDGERS")" = "run-$live" ] || problem "ledgers left: $(ls "$UPTIME_TEST_LEDGERS")"
rm -f "$work/x.env"
[ "$failures" = 0 ] || fail "$failures checks of killed runs failed"
echo ok
