#!/usr/bin/env bash
# uptime /s in an Active Directory domain made for the run: a Samba domain
# controller and a member server that joined it, both serving a "System"
# log, inside a network and mount namespace of the test's own (loopback
# only, with its own hosts file, resolver and krb5.conf; the domain's DNS
# forwards nothing). Every daemon runs in a session of its own and is
# stopped by its process id; the domain is removed at the end.
# usage: domain_log_test.sh BIN_DIR   (as root: the namespace needs it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/checks.sh
. "$here/../support/checks.sh"
bin=$(cd "$1" && pwd)
# shellcheck source=../support/samba_server.sh
. "$here/../support/samba_server.sh"

need_tools samba samba-tool smbd winbindd wbinfo net kinit eventlogadm unshare setsid ip mount python3
# libnss-winbind's library, unpacked by tools/install-deps: the member
# server finds the domain's users through it.
nss_winbind=/usr/local/lib/uptime-tests/nss-winbind
if [ ! -e "$nss_winbind/libnss_winbind.so.2" ]; then
  echo "no $nss_winbind/libnss_winbind.so.2 (tools/install-deps unpacks it)" >&2
  under_ci && exit 1
  exit 77
fi
enter_own_network "$0" "$@"
ip addr add 127.0.0.10/8 dev lo
ip addr add 127.0.0.11/8 dev lo
# Under /tmp, so that every folder above the logs can be passed through by
# the users the servers open them as.
ledger_begin
work=$(mktemp -d)
ledger_note dir "$work"
chmod 755 "$work"
pids=()
cleanup() {
  local status=$? pid left deadline=$((SECONDS + 5))
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  while left=$(domain_processes) && [ -n "$left" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: processes of the domain outlived it:" >&2
      echo "$left" >&2
      status=1
      break
    fi
    sleep 0.1
  done
  rm -rf "$work"
  ledger_end
  exit "$status"
}
trap cleanup EXIT

printf '127.0.0.1 localhost\n127.0.0.10 dc1.realm.test dc1\n127.0.0.11 logsrv.realm.test logsrv\n' >"$work/hosts"
printf 'nameserver 127.0.0.10\nsearch realm.test\n' >"$work/resolv.conf"
printf 'passwd: files winbind\ngroup: files winbind\nhosts: files dns\n' >"$work/nsswitch.conf"
mount --bind "$work/hosts" /etc/hosts
mount --bind "$work/resolv.conf" /etc/resolv.conf
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf
cat >"$work/krb5.conf" <<CONF
[libdefaults]
  default_realm = REALM.TEST
  dns_lookup_kdc = false
  dns_lookup_realm = false
  rdns = false
[realms]
  REALM.TEST = {
    kdc = 127.0.0.10
  }
[domain_realm]
  .realm.test = REALM.TEST
  realm.test = REALM.TEST
CONF
export KRB5_CONFIG=$work/krb5.conf

# Samba's clients reach winbindd only under /run/samba: each server sees
# a folder of its own there (and keeps its pid files and RPC sockets in
# it). in_view SERVER COMMAND... runs a command with that server's view.
dc=$work/dc member=$work/member
mkdir -p "$dc/run" "$member/run" /run/samba
in_view() {
  local view=$1
  shift
  # shellcheck disable=SC2016  # the inner shell expands them
  env LD_LIBRARY_PATH="$nss_winbind" unshare --mount -- \
    bash -c 'mount --bind "$0" /run/samba && exec "$@"' "$work/$view/run" "$@"
}
# daemon SERVER COMMAND...: starts a daemon in a session and process group
# of its own, whose leader it is (each step execs the next).
daemon() {
  local view=$1 name=$2
  shift
  # shellcheck disable=SC2016  # the inner shell expands them
  setsid env LD_LIBRARY_PATH="$nss_winbind" unshare --mount -- \
    bash -c 'mount --bind "$0" /run/samba && exec "$@"' "$work/$view/run" "$@" \
    >"$work/$view/$(basename "$name").out" 2>&1 &
  pids+=($!)
  ledger_process "$!"
}
# The processes of the domain: those running with a configuration of its.
domain_processes() { processes_with "* $work/*"; }

# The domain controller, its configuration without a DNS forwarder.
started=$SECONDS
: >"$work/empty.conf"
samba-tool domain provision -s "$work/empty.conf" --targetdir="$dc" --realm=REALM.TEST --domain=REALM \
  --server-role=dc --dns-backend=SAMBA_INTERNAL --adminpass='Adm1n-Pass!' --host-name=dc1 \
  --host-ip=127.0.0.10 --option="interfaces = 127.0.0.10" --option="bind interfaces only = yes" \
  >"$work/provision.log" 2>&1 || fail "provisioning failed: $(tail -n 5 "$work/provision.log")"
sed -i -e '/dns forwarder/d' -e '/^\[global\]/a\
  disable netbios = yes\
  eventlog list = System\
  rpc start on demand helpers = no\
  log file = '"$dc"'/%m.log' "$dc/etc/smb.conf"
dc_conf=(-s "$dc/etc/smb.conf")
sam=(-H "$dc/private/sam.ldb" "${dc_conf[@]}")
samba-tool user create alice 'Al1ce-Pass!' "${sam[@]}" >/dev/null
samba-tool user create bob 'B0b-Pass!!' "${sam[@]}" >/dev/null
samba-tool user setexpiry --noexpiry alice "${sam[@]}" >/dev/null
samba-tool group addmembers "Event Log Readers" alice "${sam[@]}" >/dev/null
echo "domain provisioned in $((SECONDS - started)) s"

FAKETIME_LIBRARY=$(find /usr/lib -name libfaketime.so.1 -path '*faketime*' | head -n 1)
[ -n "$FAKETIME_LIBRARY" ] || fail "libfaketime.so.1 not found"

# Starts the domain controller (its own samba-dcerpcd too, for the event
# log) and waits for its KDC, LDAP and SMB; sets dc_pids.
start_dc() {
  local started=$SECONDS port
  daemon dc samba -F --no-process-group "${dc_conf[@]}"
  dc_pids=($!)
  daemon dc /usr/libexec/samba/samba-dcerpcd --foreground --no-process-group --libexec-rpcds "${dc_conf[@]}"
  dc_pids+=($!)
  until echo 'Adm1n-Pass!' | KRB5CCNAME="FILE:$work/admin.cc" kinit administrator >/dev/null 2>&1; do
    [ $((SECONDS - started)) -lt 60 ] || fail "the KDC did not answer within 60 seconds: $(tail -n 5 "$dc/samba.out")"
    sleep 0.2
  done
  for port in 389 445; do
    until (: </dev/tcp/127.0.0.10/$port) 2>/dev/null; do
      [ $((SECONDS - started)) -lt 60 ] || fail "the domain controller did not listen on port $port within 60 seconds"
      sleep 0.2
    done
  done
  echo "domain controller ready in $((SECONDS - started)) s"
}
# stop PID...: ends those daemons' process groups.
stop() {
  local pid i
  for pid in "$@"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "$@"; do
    wait "$pid" 2>/dev/null || true
    for i in "${!pids[@]}"; do [ "${pids[i]}" != "$pid" ] || unset "pids[i]"; done
  done
}
start_dc

# The member server, joined with the administrator's ticket.
mkdir -p "$member"/{private,state,cache,lock}
cat >"$member/smb.conf" <<CONF
[global]
  netbios name = LOGSRV
  workgroup = REALM
  realm = REALM.TEST
  security = ads
  password server = dc1.realm.test
  interfaces = 127.0.0.11
  bind interfaces only = yes
  disable netbios = yes
  smb ports = 445
  private dir = $member/private
  state directory = $member/state
  cache directory = $member/cache
  lock directory = $member/lock
  log file = $member/%m.log
  idmap config * : backend = tdb
  idmap config * : range = 3000000-3999999
  idmap config REALM : backend = rid
  idmap config REALM : range = 10000-999999
  load printers = no
  printcap name = /dev/null
  eventlog list = System
  rpc start on demand helpers = no
CONF
member_conf=(-s "$member/smb.conf")
started=$SECONDS
KRB5CCNAME="FILE:$work/admin.cc" in_view member net ads join --use-kerberos=required --no-dns-updates "${member_conf[@]}" \
  >"$work/join.log" 2>&1 || { grep -v registered "$work/join.log" | tail -n 60; fail "the member did not join"; }
echo "member joined in $((SECONDS - started)) s"
daemon member winbindd --foreground --no-process-group "${member_conf[@]}"
daemon member smbd --foreground --no-process-group "${member_conf[@]}"
member_smbd=$!
daemon member /usr/libexec/samba/samba-dcerpcd --foreground --no-process-group --libexec-rpcds "${member_conf[@]}"

# Samba lets those read a log whose group its file has: BUILTIN\Event Log
# Readers, on each server as that server maps it. The member's own group
# takes the domain's user in.
readers_gid() {
  local view=$1 gid deadline=$((SECONDS + 30))
  until gid=$(in_view "$view" wbinfo --sid-to-gid S-1-5-32-573 2>/dev/null); do
    [ $SECONDS -lt $deadline ] || fail "$view: winbindd mapped no group for Event Log Readers: $(tail -n 5 "$work/$view"/winbindd.out "$work/$view"/samba.out 2>/dev/null)"
    sleep 0.2
  done
  echo "$gid"
}
deadline=$((SECONDS + 30))
until in_view member wbinfo --ping >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || fail "the member's winbindd did not answer within 30 seconds: $(tail -n 5 "$member/winbindd.out")"
  sleep 0.2
done
# The runs' clock stands still two minutes from now (within Kerberos'
# allowed skew); each log's boot record is 1 day, 2 hours, 3 minutes and
# 4 seconds older.
now=$(($(date +%s) + 120))
fixed=$(date -u -d "@$now" '+%Y-%m-%d %H:%M:%S')
for conf in "$dc/etc/smb.conf" "$member/smb.conf"; do
  samba_record $((now - 93784)) 6009 EventLog | eventlogadm -s "$conf" -o write System >/dev/null
done
in_view member net sam createbuiltingroup 'Event Log Readers' "${member_conf[@]}" >"$work/builtin.log" 2>&1 ||
  fail "the member made no Event Log Readers: $(cat "$work/builtin.log")"
in_view member net sam addmem 'BUILTIN\Event Log Readers' 'REALM\alice' "${member_conf[@]}" >"$work/builtin.log" 2>&1 ||
  fail "alice did not join the member's Event Log Readers: $(cat "$work/builtin.log")"
chgrp "$(readers_gid dc)" "$dc/state/eventlog/system.tdb"
chgrp "$(readers_gid member)" "$member/state/eventlog/system.tdb"
chmod 0640 "$dc/state/eventlog/system.tdb" "$member/state/eventlog/system.tdb"

echo 'Al1ce-Pass!' | KRB5CCNAME="FILE:$work/alice.cc" kinit alice >/dev/null
echo 'B0b-Pass!!' | KRB5CCNAME="FILE:$work/bob.cc" kinit bob >/dev/null
# Expired at the runs' clock.
echo 'Al1ce-Pass!' | KRB5CCNAME="FILE:$work/expired.cc" kinit -l 10s alice >/dev/null

# run [NAME=VALUE...] -- ARGS...: one run of uptime at the fixed time, in
# English; its output in $work/out, and sets code and took (seconds).
run() {
  local settings=()
  while [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  shift
  local name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!name:-}" ] || settings+=("$name=${!name}")
  done
  local started=$SECONDS
  code=0
  env -i PATH="$PATH" LANG=en_US.UTF-8 TZ=UTC KRB5_CONFIG="$KRB5_CONFIG" \
    LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME="$fixed" FAKETIME_DONT_FAKE_MONOTONIC=1 "${settings[@]}" \
    "$bin/uptime" "$@" </dev/null >"$work/out" 2>"$work/err" || code=$?
  took=$((SECONDS - started))
}

# answering SERVER...: waits until each server answers the ticket's user
# (the first call also starts the server's RPC daemons).
answering() {
  local server deadline
  for server in "$@"; do
    deadline=$((SECONDS + 60))
    while run KRB5CCNAME="FILE:$work/alice.cc" -- /s "$server"; grep -q "RPC server" "$work/out"; do
      [ $SECONDS -lt $deadline ] || fail "$server did not answer within 60 seconds: $(cat "$work/out" "$work/err")"
      sleep 0.2
    done
  done
}
answering dc1.realm.test logsrv.realm.test

up="Up time: 0 years, 1 days, 2 hours, 3 minutes, and 4 seconds.\n"
denied="OpenEventLog error: Access is denied.\n"
no_credentials="OpenEventLog error: No credentials are available in the security package\n"
alice="KRB5CCNAME=FILE:$work/alice.cc"
bob="KRB5CCNAME=FILE:$work/bob.cc"
none="KRB5CCNAME=FILE:$work/none.cc"
expired="KRB5CCNAME=FILE:$work/expired.cc"
CHECK_DIR=$work
failures=0
# check_cases: runs the cases on standard input, one a line:
# status|standard output (printf escapes)|server|settings (space-separated)
check_cases() {
  local status want server settings setting
  while IFS='|' read -r status want server settings; do
    read -r -a setting <<<"$settings"
    check timed_run "$status" "$want" "${setting[@]}" -- /s "$server"
  done
}
check_cases <<CASES
0|$up|dc1.realm.test|$alice
0|$up|logsrv.realm.test|$alice
0|$up|dc1|$alice
0|$up|LOGSRV|$alice
0|$up|LogSrv.Realm.Test|$alice
0|$up|DC1.REALM.TEST|$alice
255|$denied|dc1.realm.test|$bob
255|$denied|logsrv.realm.test|$bob
255|$no_credentials|logsrv.realm.test|$none
255|$no_credentials|logsrv.realm.test|$expired
255|$no_credentials|dc1.realm.test|$expired
255|$no_credentials|127.0.0.11|$alice
255|$no_credentials|127.0.0.10|$alice
0|$up|logsrv.realm.test|$none USER=REALM\\alice PASSWD=Al1ce-Pass!
0|$up|127.0.0.11|$none USER=REALM\\alice PASSWD=Al1ce-Pass!
0|$up|dc1.realm.test|$none USER=alice@REALM.TEST PASSWD=Al1ce-Pass!
0|$up|logsrv.realm.test|$none USER=alice@REALM.TEST PASSWD=Al1ce-Pass!
0|$up|127.0.0.11|$none USER=alice@REALM.TEST PASSWD=Al1ce-Pass!
255|$denied|logsrv.realm.test|$none USER=REALM\\bob PASSWD=B0b-Pass!!
255|$denied|127.0.0.10|$none USER=bob@REALM.TEST PASSWD=B0b-Pass!!
CASES

# A domain that allows no NTLM (set at start: a reload does not reach the
# domain controller's logon workers), and a member that signs and
# encrypts every SMB exchange.
stop "${dc_pids[@]}" "$member_smbd"
sed -i '/^\[global\]/a\
  ntlm auth = disabled' "$dc/etc/smb.conf"
sed -i '/^\[global\]/a\
  server signing = mandatory\
  smb encrypt = required' "$member/smb.conf"
start_dc
daemon member smbd --foreground --no-process-group "${member_conf[@]}"
answering dc1.realm.test logsrv.realm.test
# A password reaches a server named by its address by NTLM alone.
ntlm_blocked="OpenEventLog error: The authentication failed since NTLM authentication has been disabled.\n"
check_cases <<CASES
0|$up|dc1.realm.test|$alice
0|$up|logsrv.realm.test|$alice
0|$up|logsrv.realm.test|$none USER=alice@REALM.TEST PASSWD=Al1ce-Pass!
255|$ntlm_blocked|127.0.0.10|$none USER=REALM\\alice PASSWD=Al1ce-Pass!
255|$ntlm_blocked|127.0.0.11|$none USER=REALM\\alice PASSWD=Al1ce-Pass!
255|$ntlm_blocked|127.0.0.11|$none USER=alice@REALM.TEST PASSWD=Al1ce-Pass!
255|$denied|logsrv.realm.test|$bob
CASES
[ "$failures" = 0 ] || fail "$failures cases failed"
echo "domain log: all cases passed"
