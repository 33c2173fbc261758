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

need_tools smbd eventlogadm pdbedit net unshare ip python3 ldconfig mount
enter_own_network "$0" "$@"
ledger_begin
work=$(mktemp -d)
ledger_note dir "$work"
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
  local status=$?
  samba_stop || status=1
  stop_fake_server
  rm -rf "$work"
  ledger_end
  exit "$status"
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

# run [NAME=VALUE | NAME...] -- ARGS...: one run of uptime at the fixed
# time, as root with the right password in English unless the settings say
# otherwise (a NAME alone drops that setting), standard input from $input
# or /dev/null; its output in $work/out and $work/err, and sets code and
# took (seconds).
run() {
  local defaults=(LANG=en_US.UTF-8 TZ=UTC USER=root PASSWD=right-password) settings=() setting
  while [ "$1" != -- ]; do
    case $1 in
      *=*) settings+=("$1") ;;
      *) for setting in "${!defaults[@]}"; do [ "${defaults[setting]%%=*}" != "$1" ] || unset "defaults[setting]"; done ;;
    esac
    shift
  done
  shift
  # The sanitizers' settings of a sanitized build pass through.
  local name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!name:-}" ] || settings=("$name=${!name}" "${settings[@]}")
  done
  local started=$SECONDS
  code=0
  env -i PATH="$PATH" "${defaults[@]}" \
    LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME="$fixed" FAKETIME_DONT_FAKE_MONOTONIC=1 "${settings[@]}" \
    "$bin/uptime" "$@" <"${input:-/dev/null}" >"$work/out" 2>"$work/err" || code=$?
  took=$((SECONDS - started))
}
CHECK_DIR=$work
failures=0

# A log with no boot record yet.
{
  samba_record $((now - 300000)) 6005 EventLog
  samba_record $((now - 200000)) 7036 "Service Control Manager"
} | samba_write

samba_start
# The first connection also starts the server's RPC daemons: wait for it.
deadline=$((SECONDS + 60))
while run -- /s 127.0.0.2; grep -q "RPC server" "$work/out"; do
  [ $SECONDS -lt $deadline ] || fail "the server did not answer within 60 seconds: $(tail -n 5 "$work/log/smbd.out")"
  sleep 0.2
done

# A log without a boot record.
check timed_run 255 "Event 6009 not found in system log!\nReadEventLog error: Reached the end of the file.\nminNumberOfBytesNeeded: 0\n" \
  -- /s 127.0.0.2

# Two boots, the newer one followed by 1500 records: more than one
# read's worth, so the walk goes on through several replies.
{
  samba_record $((now - 180000)) 6009 EventLog
  samba_record $((now - 93784)) 6009 EventLog
  for i in $(seq 1500); do samba_record $((now - 90000 + i)) 7036 "Service Control Manager"; done
} | samba_write

up="Up time: 0 years, 1 days, 2 hours, 3 minutes, and 4 seconds.\n"
check timed_run 0 "$up" -- /s 127.0.0.2
# The form an administrator of Windows types names the same server.
check timed_run 0 "$up" -- /s '\\127.0.0.2'
check timed_run 0 "0 years\n1 days\n2 hours\n3 minutes\n4 seconds\n" -- /a /s 127.0.0.2
check timed_run 0 "1+2:3:4" -- /f "%D+%H:%M:%S" /s 127.0.0.2
check timed_run 0 "Laufzeit: 0 Jahre, 1 Tage, 2 Stunden, 3 Minuten und 4 Sekunden.\n" LANG=de_DE.UTF-8 -- /s 127.0.0.2

# A wrong password, and a user who may log on but not read the log.
check timed_run 255 "OpenEventLog error: Logon failure: unknown user name or bad password.\n" \
  PASSWD=wrong-password -- /s 127.0.0.2
check timed_run 255 "OpenEventLog-Fehler: Anmeldung fehlgeschlagen: unbekannter Benutzername oder falsches Kennwort.\n" \
  PASSWD=wrong-password LANG=de_DE.UTF-8 -- /s 127.0.0.2
grep -q wrong-password "$work/out" "$work/err" && fail "the password was printed"
check timed_run 255 "OpenEventLog error: Access is denied.\n" USER=nobody PASSWD=its-password -- /s 127.0.0.2
check timed_run 255 "OpenEventLog-Fehler: Zugriff verweigert\n" USER=nobody PASSWD=its-password LANG=de_DE.UTF-8 -- /s 127.0.0.2

# Accounts the server refuses for a reason of their own, each named with
# the platform's error (system accounts every machine has, made Samba's).
conf=(-s "$work/smb.conf")
for account in daemon bin sys games; do
  printf 'pw-%s\npw-%s\n' "$account" "$account" | pdbedit "${conf[@]}" -a -u "$account" -t >/dev/null
done
net "${conf[@]}" sam set disabled daemon yes >/dev/null
net "${conf[@]}" sam set autolock bin yes >/dev/null
net "${conf[@]}" sam set pwdmustchangenow sys yes >/dev/null
net "${conf[@]}" sam set workstations games ELSEWHERE >/dev/null
while IFS='|' read -r account want; do
  check timed_run 255 "OpenEventLog error: $want\n" USER="$account" PASSWD="pw-$account" -- /s 127.0.0.2
done <<CASES
daemon|Logon failure: account currently disabled.
bin|The referenced account is currently locked out and may not be logged on to.
sys|The user's password must be changed before logging on the first time.
games|Logon failure: user not allowed to log on to this computer.
CASES
check timed_run 255 "OpenEventLog-Fehler: Anmeldung fehlgeschlagen: Das Konto ist zurzeit deaktiviert.\n" \
  USER=daemon PASSWD=pw-daemon LANG=de_DE.UTF-8 -- /s 127.0.0.2

# The password from a file or a descriptor, and sources named but not
# readable: refused before any logon with a line that names the source,
# never as an unreachable server and never by a logon without it.
printf 'right-password\n' >"$work/password"
mkfifo "$work/silent"
exec 3<"$work/password"
check timed_run 0 "$up" PASSWD PASSWD_FILE="$work/password" -- /s 127.0.0.2
check timed_run 0 "$up" PASSWD PASSWD_FD=3 -- /s 127.0.0.2
input="$work/password" check timed_run 0 "$up" PASSWD PASSWD_FD=0 -- /s 127.0.0.2
exec 3<&-
exec 3<>"$work/silent"  # open, never written: a source that blocks
not_found="OpenEventLog error: The system cannot find the file specified.\n"
bad_handle="OpenEventLog error: The handle is invalid.\n"
timed_out="OpenEventLog error: This operation returned because the timeout period expired.\n"
while IFS='|' read -r want setting; do
  check timed_run 255 "$want" "$setting" -- /s 127.0.0.2
  grep -q "password source ${setting%%=*} .*no logon was tried" "$work/err" || fail "$setting: said '$(cat "$work/err")'"
done <<CASES
$not_found|PASSWD_FILE=$work/none
OpenEventLog error: Access is denied.\n|PASSWD_FILE=$work
$timed_out|PASSWD_FILE=$work/silent
$bad_handle|PASSWD_FD=9
$bad_handle|PASSWD_FD=-1
$bad_handle|PASSWD_FD=7x
OpenEventLog error: Reached the end of the file.\n|PASSWD_FD=0
OpenEventLog error: Reached the end of the file.\n|PASSWD_FILE=/dev/null
$timed_out|PASSWD_FD=3
CASES
exec 3<&-
# Without a password only a ticket is used, and there is none (nor could
# there be one for an address): no logon without a password is tried.
no_credentials="OpenEventLog error: No credentials are available in the security package\n"
check timed_run 255 "$no_credentials" PASSWD -- /s 127.0.0.2
check timed_run 255 "$no_credentials" PASSWD KRB5CCNAME="FILE:$work/no-cache" -- /s 127.0.0.2
check timed_run 255 "OpenEventLog-Fehler: Das System kann die angegebene Datei nicht finden.\n" \
  PASSWD_FILE="$work/none" LANG=de_DE.UTF-8 -- /s 127.0.0.2

# user@REALM with a password and the server by its DNS name: a ticket is
# asked for with the password first. With no KDC there the logon goes on
# by NTLM (and this server knows no such domain); a KDC that never answers
# costs the connection's limit and no more.
printf '127.0.0.1 localhost\n127.0.0.2 loghost.realm.test\n' >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts
printf '[libdefaults]\n default_realm = REALM.TEST\n dns_lookup_kdc = false\n[realms]\n REALM.TEST = {\n  kdc = 127.0.0.6\n }\n[domain_realm]\n .realm.test = REALM.TEST\n' \
  >"$work/krb5.conf"
kerberos=(KRB5_CONFIG="$work/krb5.conf" USER=root@REALM.TEST)
check timed_run 0 "$up" KRB5_CONFIG="$work/krb5.conf" -- /s loghost.realm.test
check timed_run 255 "OpenEventLog error: Logon failure: unknown user name or bad password.\n" "${kerberos[@]}" -- /s loghost.realm.test
ip addr add 127.0.0.6/8 dev lo
python3 -c '
import socket, time
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(("127.0.0.6", 88))
tcp = socket.socket()
tcp.bind(("127.0.0.6", 88))
tcp.listen(8)
time.sleep(120)
' &
fake_server=$!
until python3 -c 'import socket; socket.create_connection(("127.0.0.6", 88), 1).close()' 2>/dev/null; do sleep 0.1; done
check timed_run 255 "OpenEventLog error: The RPC server is unavailable.\n" "${kerberos[@]}" -- /s loghost.realm.test
stop_fake_server
umount /etc/hosts

unavailable="OpenEventLog error: The RPC server is unavailable.\n"
# A name that does not resolve, an address where nothing listens.
check timed_run 255 "$unavailable" -- /s no-such-computer.invalid
check timed_run 255 "$unavailable" -- /s 127.0.0.3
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
check timed_run 255 "$unavailable" -- /s 127.0.0.4
check timed_run 255 "OpenEventLog-Fehler: Der RPC-Server ist nicht verf\x81gbar.\n" LANG=de_DE.UTF-8 -- /s 127.0.0.4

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
check timed_run 255 "Event 6009 not found in system log!\nReadEventLog error: The RPC server is unavailable.\nminNumberOfBytesNeeded: 0\n" \
  -- /s 127.0.0.5
stop_fake_server
# Without Samba's DCE/RPC library: the library file made empty for this
# mount namespace only.
library=$(ldconfig -p | awk '$1 == "libdcerpc.so.0" && !found { print $NF; found = 1 }')
[ -n "$library" ] || fail "libdcerpc.so.0 is not installed"
mount --bind /dev/null "$library"
check timed_run 255 "OpenEventLog error: The specified module could not be found.\n" -- /s 127.0.0.2
grep -q "libdcerpc.so.0" "$work/err" || fail "the missing library was not named: $(cat "$work/err")"
umount "$library"
samba_stop || fail "the server was not stopped whole"
[ "$failures" = 0 ] || fail "$failures checks failed"
echo "remote log: all cases passed"
