#!/usr/bin/env bash
# uptime /s against a real event log service: Samba's, started here inside
# a network namespace made for the run (loopback only, nothing leaves it),
# serving a "System" log filled with eventlogadm, stopped by its process id.
# usage: remote_log_test.sh BIN_DIR   (as root: the namespace needs it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/checks.sh
. "$here/../support/checks.sh"
bin=$(cd "$1" && pwd)

# shellcheck source=../support/samba_server.sh
. "$here/../support/samba_server.sh"

need_tools smbd eventlogadm pdbedit unshare ip python3 ldconfig mount
enter_own_network "$0" "$@"
work=$(mktemp -d)
fake_server=""
# The stand-in servers of some cases are stopped by their own ids too.
stop_fake_server() {
  if [ -n "$fake_server" ]; then
    kill "$fake_server" 2>/dev/null || true
    wait "$fake_server" 2>/dev/null || true
    fake_server=""
  fi
}
cleanup() {
  samba_stop
  stop_fake_server
  rm -rf "$work"
}
trap cleanup EXIT
samba_configure right-password
# An account that may log on but is not allowed to read the log.
printf 'its-password\nits-password\n' | pdbedit -s "$work/smb.conf" -a -u nobody -t >/dev/null

# The runs' clock stands still a minute from now; the records are dated
# from it (Samba drops records older than a week when it opens a log).
now=$(($(date +%s) + 60))
fixed=$(date -u -d "@$now" '+%Y-%m-%d %H:%M:%S')
FAKETIME_LIBRARY=$(find /usr/lib -name libfaketime.so.1 -path '*faketime*' | head -n 1)
[ -n "$FAKETIME_LIBRARY" ] || fail "libfaketime.so.1 not found"

# run ARGS...: one run of uptime at the fixed time, as root with the right
# password unless LANG_RUN, USER_RUN or PASSWD_RUN say otherwise; its standard
# output in $work/out, and sets status and took (seconds).
run() {
  local started=$SECONDS
  status=0
  env -i PATH="$PATH" LANG="${LANG_RUN:-en_US.UTF-8}" TZ=UTC USER="${USER_RUN:-root}" \
    PASSWD="${PASSWD_RUN-right-password}" LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME="$fixed" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "$bin/uptime" "$@" >"$work/out" 2>"$work/err" || status=$?
  took=$((SECONDS - started))
}
# check WHAT TEXT STATUS ARGS...: the bytes (TEXT as printf %b reads it)
# and the status of one run, which ends within 8 seconds.
check() {
  local what=$1 text=$2 want=$3
  shift 3
  run "$@"
  printf '%b' "$text" | cmp -s - "$work/out" || fail "$what: printed '$(cat "$work/out")'"
  [ "$status" -eq "$want" ] || fail "$what: status $status, wanted $want"
  [ "$took" -le 8 ] || fail "$what: took $took seconds"
  echo "ok: $what (${took}s, at ${SECONDS}s)"
}

# A log with no boot record yet.
{
  samba_record $((now - 300000)) 6005 EventLog
  samba_record $((now - 200000)) 7036 "Service Control Manager"
} | samba_write

samba_start
# The first connection also starts the server's RPC daemons: wait for it.
deadline=$((SECONDS + 60))
while run /s 127.0.0.2; grep -q "RPC server" "$work/out"; do
  [ $SECONDS -lt $deadline ] || fail "the server did not answer within 60 seconds: $(tail -n 5 "$work/log/smbd.out")"
  sleep 0.2
done

check "a log without a boot record" \
  "Event 6009 not found in system log!\nReadEventLog error: Reached the end of the file.\nminNumberOfBytesNeeded: 0\n" \
  255 /s 127.0.0.2

# Two boots, the newer one followed by 1500 records: more than one
# read's worth, so the walk goes on through several replies.
{
  samba_record $((now - 180000)) 6009 EventLog
  samba_record $((now - 93784)) 6009 EventLog
  for i in $(seq 1500); do samba_record $((now - 90000 + i)) 7036 "Service Control Manager"; done
} | samba_write

up="Up time: 0 years, 1 days, 2 hours, 3 minutes, and 4 seconds.\n"
check "the newest boot" "$up" 0 /s 127.0.0.2
check "the newest boot, five lines" "0 years\n1 days\n2 hours\n3 minutes\n4 seconds\n" 0 /a /s 127.0.0.2
check "the newest boot, own format" "1+2:3:4" 0 /f "%D+%H:%M:%S" /s 127.0.0.2
LANG_RUN=de_DE.UTF-8 check "the newest boot in German" \
  "Laufzeit: 0 Jahre, 1 Tage, 2 Stunden, 3 Minuten und 4 Sekunden.\n" 0 /s 127.0.0.2

PASSWD_RUN=wrong-password check "a wrong password" \
  "OpenEventLog error: Logon failure: unknown user name or bad password.\n" 255 /s 127.0.0.2
PASSWD_RUN=wrong-password LANG_RUN=de_DE.UTF-8 check "a wrong password in German" \
  "OpenEventLog-Fehler: Anmeldung fehlgeschlagen: unbekannter Benutzername oder falsches Kennwort.\n" 255 /s 127.0.0.2
grep -q wrong-password "$work/out" "$work/err" && fail "the password was printed"
USER_RUN=nobody PASSWD_RUN=its-password check "a user without the right" \
  "OpenEventLog error: Access is denied.\n" 255 /s 127.0.0.2
USER_RUN=nobody PASSWD_RUN=its-password LANG_RUN=de_DE.UTF-8 check "a user without the right, in German" \
  "OpenEventLog-Fehler: Zugriff verweigert\n" 255 /s 127.0.0.2

unavailable="OpenEventLog error: The RPC server is unavailable.\n"
check "a name that does not resolve" "$unavailable" 255 /s no-such-computer.invalid
check "an address where nothing listens" "$unavailable" 255 /s 127.0.0.3
# A server that takes the connection and never answers.
python3 -c '
import socket, time
s = socket.socket()
s.bind(("127.0.0.4", 445))
s.listen(8)
time.sleep(120)
' &
fake_server=$!
until python3 -c 'import socket; socket.create_connection(("127.0.0.4", 445), 1)' 2>/dev/null; do sleep 0.1; done
check "a server that does not answer" "$unavailable" 255 /s 127.0.0.4
LANG_RUN=de_DE.UTF-8 check "a server that does not answer, in German" \
  "OpenEventLog-Fehler: Der RPC-Server ist nicht verf\x81gbar.\n" 255 /s 127.0.0.4

# A server that goes away in the middle of the walk: the connection runs
# through a relay that closes it once the server has sent 100,000 bytes,
# within the second of the walk's reads.
stop_fake_server
python3 -c '
import socket, threading
def relay(client):
    server = socket.create_connection(("127.0.0.2", 445))
    def forward():
        try:
            while data := client.recv(65536):
                server.sendall(data)
        except OSError:
            pass
    threading.Thread(target=forward, daemon=True).start()
    sent = 0
    while data := server.recv(65536):
        sent += len(data)
        if sent > 100000:
            break
        client.sendall(data)
    for end in (client, server):
        end.shutdown(socket.SHUT_RDWR)
        end.close()
listener = socket.socket()
listener.bind(("127.0.0.5", 445))
listener.listen(4)
while True:
    threading.Thread(target=relay, args=(listener.accept()[0],), daemon=True).start()
' &
fake_server=$!
until python3 -c 'import socket; socket.create_connection(("127.0.0.5", 445), 1).close()' 2>/dev/null; do sleep 0.1; done
check "a server that goes away in the middle of the walk" \
  "Event 6009 not found in system log!\nReadEventLog error: The RPC server is unavailable.\nminNumberOfBytesNeeded: 0\n" \
  255 /s 127.0.0.5
stop_fake_server
# Without Samba's DCE/RPC library: the library file made empty for this
# mount namespace only.
library=$(ldconfig -p | awk '$1 == "libdcerpc.so.0" && !found { print $NF; found = 1 }')
[ -n "$library" ] || fail "libdcerpc.so.0 is not installed"
mount --bind /dev/null "$library"
check "a missing library" "OpenEventLog error: The specified module could not be found.\n" 255 /s 127.0.0.2
grep -q "libdcerpc.so.0" "$work/err" || fail "the missing library was not named: $(cat "$work/err")"
umount "$library"
echo "remote log: all cases passed"
