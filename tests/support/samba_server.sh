# A Samba server with an event log service, for the test and the benchmark
# that ask a server over the network. It runs in a network namespace that
# the caller made (enter_own_network), so that nothing it or its clients
# send leaves this machine. Callers set work (a folder of their own); the
# servers' processes are listed in the ledger of the caller's run
# (run_ledger.sh), which the caller begins.

. "$(dirname "${BASH_SOURCE[0]}")/run_ledger.sh"

# Runs the calling script again in a network and mount namespace of its
# own, with only loopback and the address 127.0.0.2 on it; needs root.
# Returns (to go on) once inside.
enter_own_network() {
  if [ -z "${SAMBA_SERVER_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "a network namespace of its own needs root" >&2
      under_ci && exit 1
      exit 77
    fi
    exec env SAMBA_SERVER_NAMESPACE=1 unshare --net --mount -- bash "$@"
  fi
  ip link set lo up
  ip addr add 127.0.0.2/8 dev lo
}

# Writes $work/smb.conf for a server on 127.0.0.2 that serves the "System"
# log, with the account root and the password $1.
samba_configure() {
  mkdir -p "$work"/{private,lock,state,cache,pid,ncalrpc,log}
  cat >"$work/smb.conf" <<CONF
[global]
  netbios name = LOGHOST
  workgroup = TESTGROUP
  server role = standalone server
  interfaces = 127.0.0.2
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  private dir = $work/private
  binddns dir = $work/private
  lock directory = $work/lock
  state directory = $work/state
  cache directory = $work/cache
  pid directory = $work/pid
  ncalrpc dir = $work/ncalrpc
  log file = $work/log/%m.log
  passdb backend = tdbsam:$work/private/passdb.tdb
  load printers = no
  printcap name = /dev/null
  eventlog list = System
  rpc start on demand helpers = no
CONF
  # root is the only account every machine has.
  printf '%s\n%s\n' "$1" "$1" | pdbedit -s "$work/smb.conf" -a -u root -t >/dev/null
}

# samba_record TIME EVENT-ID SOURCE: one record as eventlogadm reads it.
# Samba drops records older than a week when it opens a log.
samba_record() {
  printf 'LEN: 0\nRS1: 1699505740\nRCN: 0\nTMG: %s\nTMW: %s\nEID: %s\nETP: INFO\nECT: 0\nRS2: 0\nCRN: 0\nUSL: 0\nSRC: %s\nSRN: loghost\nSTR: record\nDAT:\n\n' \
    "$1" "$1" "$2" "$3"
}

# Adds the records on standard input to the "System" log.
samba_write() { eventlogadm -s "$work/smb.conf" -o write System >/dev/null; }

# samba_deep_log COUNT: makes the "System" log COUNT records deep, the
# boot record the oldest: eventlogadm writes some 20 records a second, so
# the newest record it wrote is copied into the log's tdb under the next
# numbers, each a second later. The log's size and age limits are raised
# first in the server's registry and in the log, so that opening it
# prunes nothing. Needs the server stopped.
samba_deep_log() {
  local count=$1 now key='HKLM\SYSTEM\CurrentControlSet\Services\Eventlog\System'
  now=$(date +%s)
  net -s "$work/smb.conf" registry createkey "$key" >/dev/null
  net -s "$work/smb.conf" registry setvalue "$key" MaxSize dword 2147483647 >/dev/null
  net -s "$work/smb.conf" registry setvalue "$key" Retention dword 2147483647 >/dev/null
  # The log made here, with a hash table for its depth (Samba's own has
  # 131 chains, and a walk of 150,000 records then spends a minute in
  # them); Samba keeps a log that has these entries.
  mkdir -p "$work/state/eventlog"
  /usr/bin/python3 - "$work/state/eventlog/system.tdb" <<'PY'
import os, struct, sys
import tdb

log = tdb.Tdb(sys.argv[1], 262139, tdb.DEFAULT, os.O_RDWR | os.O_CREAT, 0o640)
for name, value in ((b"INFO/version", 1), (b"INFO/next_record", 1), (b"INFO/oldest_entry", 1),
                    (b"INFO/maxsize", 0x7FFFFFFF), (b"INFO/retention", 0x7FFFFFFF)):
    log.store(name + b"\0", struct.pack("<I", value), tdb.REPLACE)
PY
  {
    samba_record $((now - count - 90000)) 6009 EventLog
    samba_record $((now - count - 80000)) 7036 "Service Control Manager"
  } | samba_write
  /usr/bin/python3 - "$work/state/eventlog/system.tdb" "$count" "$((now - count))" <<'PY'
import struct, sys
import tdb

path, count, first_time = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
log = tdb.Tdb(path)
newest = struct.unpack("<I", log.get(b"INFO/next_record\0"))[0] - 1
record = bytearray(log.get(struct.pack("<I", newest)))
log.transaction_start()
for n in range(newest + 1, count + 1):
    # The record's number, and the times it was made and written.
    struct.pack_into("<III", record, 8, n, first_time + n, first_time + n)
    log.store(struct.pack("<I", n), bytes(record), tdb.REPLACE)
log.store(b"INFO/next_record\0", struct.pack("<I", count + 1), tdb.REPLACE)
log.transaction_commit()
PY
}

# Starts smbd and samba-dcerpcd (with the RPC daemons it starts, rpcd_*),
# each in a session and process group of its own, and sets samba_pids.
# smbd would start samba-dcerpcd itself on the first call, as a daemon of
# its own that outlives smbd; started here, it ends with samba_stop.
samba_start() {
  setsid smbd --foreground --no-process-group -s "$work/smb.conf" >"$work/log/smbd.out" 2>&1 &
  samba_pids=($!)
  ledger_process "$!"
  setsid /usr/libexec/samba/samba-dcerpcd --foreground --no-process-group --libexec-rpcds \
    -s "$work/smb.conf" >"$work/log/samba-dcerpcd.out" 2>&1 &
  samba_pids+=($!)
  ledger_process "$!"
  # Until then smbd has no pipe to hand the event log's calls to.
  local deadline=$((SECONDS + 30))
  until [ -S "$work/ncalrpc/np/eventlog" ]; do
    [ $SECONDS -lt $deadline ] || fail "samba-dcerpcd did not serve the event log within 30 seconds"
    sleep 0.1
  done
}

# processes_with GLOB: the processes whose command line, its words joined
# by spaces with one before and after, matches GLOB. Read with builtins
# only, so that no process of the search is found.
processes_with() {
  local file pid words
  for file in /proc/[0-9]*/cmdline; do
    pid=${file#/proc/}
    pid=${pid%/cmdline}
    mapfile -d '' words 2>/dev/null <"$file" || continue
    if [[ " ${words[*]} " == $1 ]]; then echo "$pid ${words[*]}"; fi
  done
}

# The processes of this server: those running with its configuration.
samba_processes() { processes_with "*[ =]$work/smb.conf *"; }

# timed_run OUT ERR [NAME=VALUE...] -- ARGS...: the caller's run, for check
# (tests/support/checks.sh), which sets took and code; it ends within 8
# seconds.
timed_run() {
  shift 2
  run "$@"
  [ "$took" -le 8 ] || problem "uptime $*: took $took seconds"
  return "$code"
}

# Ends each process group samba_start made, by its id, and then fails the
# run if any process of the server is left after 5 seconds.
samba_stop() {
  local pid left deadline=$((SECONDS + 5))
  for pid in "${samba_pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${samba_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  samba_pids=()
  [ -n "${work:-}" ] || return 0
  while left=$(samba_processes) && [ -n "$left" ]; do
    if [ $SECONDS -ge $deadline ]; then
      echo "FAIL: processes of the Samba server outlived it:" >&2
      echo "$left" >&2
      return 1
    fi
    sleep 0.1
  done
}
