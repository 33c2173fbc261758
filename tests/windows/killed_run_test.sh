#!/usr/bin/env bash
# A run of this stage killed (SIGKILL, as a CI time limit or a closed
# terminal does) while its i686 programs run through qemu-i386: the run
# after it removes what it left before it probes the host, takes the
# host's true route and passes, and after it nothing of either is left.
# The killed run's checks are none; the next runs one quick check.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
. "$here/emulation.sh"
ledger_begin
work=$(mktemp -d)
ledger_note dir "$work"
killed=""
# Should this test fail before its kill, the run it started is ended as
# any dead run is, by the next that begins.
trap '[ -z "$killed" ] || kill -KILL "$killed" ${run:+"${run%-*}"} 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
mounted_before=no
! mountpoint -q "$BINFMT_DIR" || mounted_before=yes

# Runs of their own, not parts of the run that tests this, started as the
# user started it: with the user's PATH, none of Wine's settings of the
# rounds before.
stage() {
  env -u UPTIME_TEST_RUN -u WINE_RETRIES -u WINEPREFIX -u WINEARCH -u WINELOADER -u WINE_SERVER_PID \
    -u WINDOWS_ARCH -u WINDOWS_BIN -u WINDOWS_TOOLS -u LOCPATH -u DISPLAY PATH="${WINDOWS_USER_PATH:-$PATH}" \
    WINDOWS_TEST_ARCH=i686 bash "$root/tests/windows/run"
}

WINDOWS_TEST_QEMU=1 WINDOWS_TEST_ONLY=none stage >"$work/killed.log" 2>&1 &
killed=$!
# Killed once its emulated round is under way: qemu-i386 registered, and
# Wine's server and programs started through it.
deadline=$((SECONDS + 600))
run=""
until [ -n "$run" ] && [ -e "$BINFMT_DIR/$BINFMT_PREFIX$run" ] &&
  [ "$(run_processes "$run" | grep -c -e ' wineserver' -e 'qemu' -e '\.exe$' || true)" -ge 3 ]; do
  kill -0 "$killed" 2>/dev/null || fail "the run to be killed ended first: $(tail -n 5 "$work/killed.log")"
  [ $SECONDS -lt $deadline ] || fail "the run to be killed did not start its emulated round within 600 seconds"
  run=$(sed -n 's/^windows: this run is \([0-9]*-[0-9]*\) .*/\1/p' "$work/killed.log")
  sleep 1
done
# The run itself, by the id it gave: whatever started it lives on.
kill -KILL "${run%-*}"
wait "$killed" 2>/dev/null || true
killed=""
left=$(run_processes "$run")
echo "killed run $run, which left: binfmt_misc entry $BINFMT_PREFIX$run; processes $(echo "$left" | awk '{print $2}' | sort | uniq -c | xargs)"
grep -q ' Xvfb$' <<<"$left" || problem "the killed run left no X server: the kill came at the wrong time"

code=0
WINDOWS_TEST_ONLY=resources stage >"$work/next.log" 2>&1 || code=$?
sed 's/^/  | /' "$work/next.log"
[ "$code" = 0 ] || problem "the run after the killed one failed ($code)"
grep -q "^note: run ${run%-*} ended without cleaning up; removed what it left:" "$work/next.log" ||
  problem "the next run does not say what it removed of run ${run%-*}"
grep -q "binfmt_misc entry $BINFMT_PREFIX$run" "$work/next.log" || problem "the next run does not name the entry it removed"
# The host's route, as the kernel alone gives it.
truth=0
host_runs_i386 || truth=$?
case $truth in
0) want="native: this host runs 32-bit programs" ;;
1) want="emulated: this host runs no 32-bit programs" ;;
*) want="" ;;
esac
grep -q "^windows: the i686 programs run under Wine, $want" "$work/next.log" ||
  problem "the next run did not take the host's own route ($want)"
grep -q "^windows: 1 passed, 0 failed" "$work/next.log" || problem "the next run's check did not pass"

# Nothing of either run is left.
next=$(sed -n 's/^windows: this run is \([0-9]*-[0-9]*\) .*/\1/p' "$work/next.log")
for each in "$run" "$next"; do
  [ -z "$(run_processes "$each")" ] || problem "processes of run $each left: $(run_processes "$each" | xargs)"
  [ ! -e "$BINFMT_DIR/$BINFMT_PREFIX$each" ] || problem "binfmt_misc entry of run $each left"
  [ ! -e "$UPTIME_TEST_LEDGERS/run-$each" ] || problem "ledger of run $each left"
done
for folder in $(sed -n 's/^  folder //p' "$work/next.log"); do
  [ ! -e "$folder" ] || problem "folder $folder left"
done
mounted_after=no
! mountpoint -q "$BINFMT_DIR" || mounted_after=yes
[ "$mounted_after" = "$mounted_before" ] || problem "binfmt_misc mounted before: $mounted_before, after: $mounted_after"
grep -q '^  folder ' "$work/next.log" || problem "the next run removed no folder of the killed one"
[ "$failures" = 0 ] || fail "$failures checks of a killed run failed"
echo "ok"
