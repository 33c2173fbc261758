#!/usr/bin/env bash
# uptime /s SERVER without the helper that asks servers: installed without
# it, and where /proc (which tells a program where it lies) is not
# mounted. Standard output keeps the platform's message; standard error
# names the file and where it was looked for. Nothing is sent anywhere:
# there is no helper to send it.
# usage: missing_helper_test.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/checks.sh"
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cp "$bin/uptime" "$work/bin/"
CHECK_DIR=$work
failures=0
missing="OpenEventLog error: The specified module could not be found.\n"

# run_uptime OUT ERR -- ARGS...: the copy, with no helper beside it nor in
# its private folder.
run_uptime() {
  env -i PATH="$PATH" LANG=C.UTF-8 "$work/bin/uptime" "${@:4}" >"$1" 2>"$2"
}

check run_uptime 255 "$missing" -- /s PC9
grep -qF "uptime: no eventlog-rpc to ask the server with: looked for $work/bin/../libexec/uptime-laufzeit/eventlog-rpc and $work/bin/eventlog-rpc" "$work/err" ||
  problem "the missing helper and where it was looked for not named: $(cat "$work/err")"

# Found, but not a program this system can start.
printf 'not a program' >"$work/bin/eventlog-rpc"
chmod +x "$work/bin/eventlog-rpc"
check run_uptime 255 "$missing" -- /s PC9
grep -qF "uptime: cannot start $work/bin/eventlog-rpc: Exec format error" "$work/err" ||
  problem "the helper that cannot start not named: $(cat "$work/err")"

# /proc not mounted, in a mount namespace of the test's own.
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
  cp "$bin/eventlog-rpc" "$work/bin/"
  run_without_proc() {
    env -i PATH="$PATH" LANG=C.UTF-8 unshare --mount -- sh -c 'umount -l /proc && exec "$0" "$@"' \
      "$work/bin/uptime" "${@:4}" >"$1" 2>"$2"
  }
  # A sanitized build's leak check needs /proc (for its settings too): at
  # the end it fails, and the run ends with 1; the cases above have /proc.
  status=255
  ! grep -qa __asan_init "$work/bin/uptime" || status=1
  check run_without_proc "$status" "$missing" -- /s PC9
  grep -qF "uptime: cannot look for eventlog-rpc: /proc/self/exe cannot be read (No such file or directory; is /proc mounted?)" "$work/err" ||
    problem "the unmounted /proc not named: $(cat "$work/err")"
else
  echo "note: /proc is left mounted: unmounting it in a namespace of its own needs root"
fi
[ "$failures" = 0 ] || fail "$failures checks failed"
echo "ok"
