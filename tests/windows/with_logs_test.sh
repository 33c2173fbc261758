#!/usr/bin/env bash
# tests/windows/uptime-with-logs as a user runs it, in a user's environment
# (nothing the Windows stage set for its own Wine): the program's bytes
# alone on standard output, its status, EVENTLOG_DIR and LC_ALL passed
# through; the architecture found out by trying, on this host, and on a
# host whose kernel runs no 32-bit programs, made in a mount namespace
# where the 32-bit Wine loader is a copy marked for another machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools cmp od unshare mount
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Wine keeps the clock in its server, so the provider moves the records'
# times as if the log had been opened at this moment (see
# saved_logs_test.sh): the span is 1 day, 2:03:30, or a second more.
opened_at=1700006400
printf '1 %s info 6009 EventLog\n2 %s info 7000 Srv\n' $((opened_at - 93810)) $((opened_at - 60)) |
  "$HOST_BUILD/bin/evt-fixture" "$work/PC1.evt"
fixed_clock=EVTFILES_OPENED_AT=$opened_at
# The Windows 7 log (.evtx) opened 1 day, 2:03:04 after its newest boot,
# and cut short.
cp "$here/../data/system-win7.evtx" "$work/W7.evtx"
w7_clock=EVTFILES_OPENED_AT=$((1333739528 + 93784))
head -c 300000 "$here/../data/system-win7.evtx" >"$work/CUT.evtx"
# The same span before now, for a run on the real clock.
now=$(date +%s)
printf '1 %s info 6009 EventLog\n' $((now - 93810)) | "$HOST_BUILD/bin/evt-fixture" "$work/NOW.evt"

# Whether this host runs 32-bit programs now (natively, or through an
# emulator the Windows stage registered), as the script finds it out.
loader32=/usr/lib/wine/wine
runs_32_bit=no
! "$loader32" --version >/dev/null 2>&1 || runs_32_bit=yes

# The 32-bit loader of a host that cannot run it: the same file with its ELF
# machine (bytes 18 and 19) another machine's, so that the kernel refuses it
# with a real "Exec format error".
cp "$loader32" "$work/wine-elsewhere"
printf '\267\000' | dd of="$work/wine-elsewhere" bs=1 seek=18 conv=notrunc 2>/dev/null

# as_user [--no-32-bit] COMMAND...: COMMAND in the environment of a user
# who has just opened a shell: the PATH before the Windows stage changed it,
# no Wine settings but for the check's one retry layer (see
# rerun_silent_end). --no-32-bit: on a host that runs no 32-bit programs.
as_user() {
  local host=()
  if [ "$1" = --no-32-bit ]; then
    shift
    host=(unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/wine-elsewhere" "$loader32")
  fi
  env -i HOME="$HOME" USER="${USER:-}" PATH="$WINDOWS_USER_PATH" ${CI:+CI="$CI"} \
    ${WINE_RETRY_OUTSIDE:+WINE_RETRY_OUTSIDE="$WINE_RETRY_OUTSIDE"} "${host[@]}" "$@"
}

# helper_script OUT ERR [NAME=VALUE...] -- ARGS...: the script run with
# ARGS and the settings in its environment, for check. A setting
# HOST=no-32-bit runs it on a host that runs no 32-bit programs. Its
# standard error stays in $work/err.
helper_script() {
  local out=$1 err=$2 settings=() host=()
  shift 2
  while [ "$1" != -- ]; do
    if [ "$1" = HOST=no-32-bit ]; then host=(--no-32-bit); else settings+=("$1"); fi
    shift
  done
  shift
  run_under_wine "$out" "$err" as_user "${host[@]}" env "${settings[@]}" bash "$here/uptime-with-logs" "$@"
}
CHECK_DIR=$work

# This host, as the README has it: the architecture found out by trying,
# the real clock (the days of the span hold for a day).
check helper_script 0 '1' EVENTLOG_DIR="$work" LC_ALL=C -- /f '%D' /s NOW
check helper_script 0 '1 2 3' EVENTLOG_DIR="$work" LC_ALL=C "$fixed_clock" -- /f '%D %H %M' /s PC1
check helper_script 0 '1 Tage\n2 Stunden\n' EVENTLOG_DIR="$work" LC_ALL=de_DE.UTF-8 "$fixed_clock" -- /f '%D Tage\n%H Stunden\n' /s pc1
check helper_script 255 'OpenEventLog-Fehler: RPC-Server nicht verf\x81gbar.\r\n' EVENTLOG_DIR="$work" LC_ALL=de_DE.UTF-8 -- /s PC2
check helper_script 0 '1 2 3' EVENTLOG_DIR="$work" LC_ALL=C "$w7_clock" -- /f '%D %H %M' /s W7
check helper_script 255 'OpenEventLog error: Event log file corrupt.\r\n' EVENTLOG_DIR="$work" LC_ALL=C -- /s CUT
check helper_script 255 "The argument /x is not known!\nType 'uptime /?' to get help.\n" LC_ALL=C -- /x
# Either architecture on demand.
for arch in i686 x64; do
  [ "$arch" = x64 ] || [ $runs_32_bit = yes ] || continue
  check helper_script 0 '1 2 3' EVENTLOG_DIR="$work" LC_ALL=C "$fixed_clock" WINDOWS_TEST_ARCH=$arch -- /f '%D %H %M' /s PC1
done

# A host whose kernel runs no 32-bit programs: the x86-64 program runs, and
# standard error says why in one line. (Where this host is one, the runs
# above were such runs.)
if [ $runs_32_bit = yes ]; then
  if as_user --no-32-bit true 2>"$work/err"; then
    check helper_script 0 '1 2 3' EVENTLOG_DIR="$work" LC_ALL=C "$fixed_clock" HOST=no-32-bit -- /f '%D %H %M' /s PC1
    grep -q '^uptime-with-logs: this host runs no 32-bit programs (.*Exec format error.*): the x86-64 program runs$' \
      "$work/err" || problem "no 32-bit programs: standard error does not say so: $(cat "$work/err")"
    check helper_script 255 "The argument /x is not known!\nType 'uptime /?' to get help.\n" LC_ALL=C HOST=no-32-bit -- /x
  elif under_ci; then
    problem "no mount namespace for a host without 32-bit programs: $(tail -n 1 "$work/err")"
  else
    echo "SKIPPED: a host without 32-bit programs (no mount namespace here: $(tail -n 1 "$work/err"))" >&2
  fi
fi

[ "$failures" = 0 ] || fail "$failures checks failed"
echo "ok"
