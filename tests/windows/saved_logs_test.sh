#!/usr/bin/env bash
# uptime.exe's search of the System log and its output, on real records:
# a copy of the product whose import directory names the test provider
# evtfiles.dll in place of ADVAPI32.dll, which serves saved logs from
# EVENTLOG_DIR with the reader of the Linux build. The boot search cases of
# the Linux suite and the three output forms, in English and German, byte
# for byte with CR LF. The program's texts are exact; the system's texts
# are what this Wine says (code page 850, ending in CR LF, so CR CR LF once
# through text mode).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools wine winepath cmp od
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

program=$work/program
mkdir -p "$program"
provider_copy "$program" || fail "cannot make the copy of uptime.exe"

# The copy differs from the product in the name of the DLL alone: the bytes
# of one "ADVAPI32.dll", now "evtfiles.dll".
differing=$(cmp -l "$WINDOWS_BIN/uptime.exe" "$program/uptime.exe" | awk '{print $1 - 1}' || true)
first=$(head -n 1 <<<"$differing")
last=$(tail -n 1 <<<"$differing")
if [ -z "$first" ] || [ $((last - first)) -ge 12 ] ||
  [ "$(dd if="$WINDOWS_BIN/uptime.exe" bs=1 skip="$first" count=12 2>/dev/null | tr 'a-z' 'A-Z')" != ADVAPI32.DLL ] ||
  [ "$(dd if="$program/uptime.exe" bs=1 skip="$first" count=12 2>/dev/null)" != evtfiles.dll ]; then
  fail "the copy differs from the product elsewhere than in the imported DLL's name: bytes $(tr '\n' ' ' <<<"$differing")"
fi

logs=$work/logs
mkdir -p "$logs"
EVENTLOG_DIR=$(windows_name "$logs" "$work") || fail "winepath cannot name $logs: $(cat "$work/winepath.err")"
export EVENTLOG_DIR
# Wine keeps the clock in its server, out of libfaketime's reach, so the
# provider moves every record's time by the moment the log was opened less
# this one: a span written here is printed as it is, or one second longer
# when the clock ticked between the open and the program's reading of it.
base=1700006400
export EVTFILES_OPENED_AT=$base
at() { echo $((base - $1)); }
boot=$(at 93784)      # 1 day, 2:03:04 before
earlier=$(at 200000)  # 2 days, 7:33:20 before
later=$(at 60)

# log NAME [--wrapped]: writes NAME.evt from the record lines on standard
# input (number time type event-id source [size]).
log() {
  "$HOST_BUILD/bin/evt-fixture" "$logs/$1.evt" "${@:2}" || fail "cannot write $1.evt"
}

# copy_in_program OUT ERR [NAME=VALUE...] -- ARGS...: the copy in
# $program run with ARGS and the settings in its environment, for check
# (in WANT, "@S@4" stands for the seconds a span ends in: see above);
# standard error stays empty.
copy_in_program() {
  local out=$1 err=$2 settings=()
  shift 2
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  local code=0
  (cd "$program" && run_under_wine "$out" "$err" env -u LANGUAGE "${settings[@]}" wine uptime.exe "$@") || code=$?
  [ ! -s "$err" ] || problem "uptime $* (${settings[*]}): wrote to standard error"
  return "$code"
}
CHECK_DIR=$work

# The up times printed for the boot record at $boot and at $earlier.
declare -A found=([en]="Up time: 0 years, 1 days, 2 hours, 3 minutes, and @S@4 seconds.\n"
  [de]="Laufzeit: 0 Jahre, 1 Tage, 2 Stunden, 3 Minuten und @S@4 Sekunden.\n")
declare -A found_earlier=([en]="Up time: 0 years, 2 days, 7 hours, 33 minutes, and @S@20 seconds.\n"
  [de]="Laufzeit: 0 Jahre, 2 Tage, 7 Stunden, 33 Minuten und @S@20 Sekunden.\n")
# not_found LANGUAGE SYSTEM_TEXT BYTES: the report of a failed search.
not_found() {
  if [ "$1" = en ]; then
    echo "Event 6009 not found in system log!\nReadEventLog error: $2\r\nminNumberOfBytesNeeded: $3\n"
  else
    echo "Ereignis 6009 wurde im Ereignisprotokoll 'System' nicht gefunden!\nReadEventLog-Fehler: $2\r\nminNumberOfBytesNeeded: $3\n"
  fi
}
# This Wine's texts, in English and German (code page 850).
declare -A eof=([en]="End of file." [de]="Ende der Datei.")
declare -A small=([en]="Insufficient buffer." [de]="Unzureichender Puffer.")
declare -A corrupt=([en]="Event log file corrupt." [de]="Ereignisprotokolldatei besch\x84digt.")
declare -A unreachable=([en]="RPC server unavailable." [de]="RPC-Server nicht verf\x81gbar.")
# The setting that makes Wine's user language English or German.
declare -A in_language=([en]=LC_ALL=C [de]=LC_ALL=de_DE.UTF-8)

# The boot search, as the Linux suite walks it.
log NEWEST <<<"1 $earlier info 6005 EventLog
2 $boot info 6009 EventLog"
log SEVERAL <<<"1 $earlier info 6009 EventLog
2 $earlier info 6005 EventLog
3 $boot info 6009 EventLog
4 $boot info 6005 EventLog
5 $later info 7036 Srv"
log PASSED <<<"1 $earlier info 6009 EventLog
2 $boot warning 6009 EventLog
3 $boot error 6009 EventLog
4 $boot audit-success 6009 EventLog
5 $boot info 6009 EventLogs
6 $boot info 6009 Event
7 $boot info 0x17790000 EventLog
8 $boot info 6008 EventLog"
log ANYCASE <<<"1 $earlier info 6009 EventLog
2 $boot info 6009 eVENTlOG"
log HIGHBITS <<<"1 $boot info 0xC0011779 EVENTLOG
2 $later info 1 Srv"
log EMPTY </dev/null
log NOBOOT <<<"1 $boot info 6005 EventLog
2 $later info 7000 Srv"
log BIG <<<"1 $boot info 6009 EventLog
2 $later info 7000 Big 2000
3 $later info 7001 Srv"
log FITS <<<"1 $boot info 6009 EventLog
2 $later info 7000 Big 1024"
log WRAPPED --wrapped <<<"100 $earlier info 6009 EventLog 200
101 $boot info 6009 EventLog 300
102 $later info 7000 Srv 400
103 $later info 7001 Srv 200
104 $later info 7002 Srv 100"
# Record 2 of a good log with its signature spoilt.
log GOOD <<<"1 $boot info 6009 EventLog
2 $later info 7000 Srv
3 $later info 7001 Srv"
cp "$logs/GOOD.evt" "$logs/DAMAGED.evt"
first_length=$(od -An -tu4 -j48 -N4 "$logs/GOOD.evt" | tr -d ' ')
printf 'XXXX' | dd of="$logs/DAMAGED.evt" bs=1 seek=$((48 + first_length + 4)) conv=notrunc 2>/dev/null

for language in en de; do
  setting=${in_language[$language]}
  check copy_in_program 0 "${found[$language]}" "$setting" -- /s NEWEST
  check copy_in_program 0 "${found[$language]}" "$setting" -- /s SEVERAL
  check copy_in_program 0 "${found_earlier[$language]}" "$setting" -- /s PASSED
  check copy_in_program 0 "${found[$language]}" "$setting" -- /s anycase  # the file name matches in any case too
  check copy_in_program 0 "${found[$language]}" "$setting" -- /s HIGHBITS
  check copy_in_program 255 "$(not_found $language "${eof[$language]}" 0)" "$setting" -- /s EMPTY
  check copy_in_program 255 "$(not_found $language "${eof[$language]}" 0)" "$setting" -- /s NOBOOT
  check copy_in_program 255 "$(not_found $language "${small[$language]}" 2000)" "$setting" -- /s BIG
  check copy_in_program 0 "${found[$language]}" "$setting" -- /s FITS
  check copy_in_program 0 "${found[$language]}" "$setting" -- /s WRAPPED
  check copy_in_program 255 "$(not_found $language "${corrupt[$language]}" 0)" "$setting" -- /s DAMAGED
done

# The Windows 7 log (.evtx), whose newest boot record is of 1333739528, in
# both languages and all three forms: its records moved as if it were opened
# 1 day, 2:03:04 after that boot.
cp "$here/../data/system-win7.evtx" "$logs/W7.evtx"
w7_opened=EVTFILES_OPENED_AT=$((1333739528 + 93784))
for language in en de; do
  setting=${in_language[$language]}
  check copy_in_program 0 "${found[$language]}" "$setting" "$w7_opened" -- /s W7
done
check copy_in_program 0 "0 years\n1 days\n2 hours\n3 minutes\n@S@4 seconds\n" LC_ALL=C "$w7_opened" -- /a /s W7
check copy_in_program 0 "0 Jahre\n1 Tage\n2 Stunden\n3 Minuten\n@S@4 Sekunden\n" LC_ALL=de_DE.UTF-8 "$w7_opened" -- /a /s w7
check copy_in_program 0 'D=1 H=2 M=3 S=@S@4' LC_ALL=C "$w7_opened" -- /f 'D=%D H=%H M=%M S=%S' /s W7
check copy_in_program 0 'D=1 H=2 M=3 S=@S@4' LC_ALL=de_DE.UTF-8 "$w7_opened" -- /f 'D=%D H=%H M=%M S=%S' /s W7
# A cut .evtx log is damage.
head -c 300000 "$here/../data/system-win7.evtx" >"$logs/W7CUT.evtx"
check copy_in_program 255 "OpenEventLog error: ${corrupt[en]}\r\n" LC_ALL=C -- /s W7CUT

# Other computers are out of reach; this computer, by no name or by one
# of its names as the Linux build knows them, is Wine's own log.
check copy_in_program 255 "OpenEventLog error: ${unreachable[en]}\r\n" LC_ALL=C -- /s NOSUCH
check copy_in_program 255 "OpenEventLog-Fehler: ${unreachable[de]}\r\n" LC_ALL=de_DE.UTF-8 -- /s ../GOOD
check copy_in_program 255 "OpenEventLog error: ${unreachable[en]}\r\n" LC_ALL=C -- /s '\\\\'
for computer in "" localhost 127.0.0.1 ::1; do
  check copy_in_program 255 "$(not_found en "${eof[en]}" 0)" LC_ALL=C -- ${computer:+/s "$computer"}
done

# The three forms of the up time.
check copy_in_program 0 "0 years\n1 days\n2 hours\n3 minutes\n@S@4 seconds\n" LC_ALL=C -- /a /s NEWEST
check copy_in_program 0 "0 Jahre\n1 Tage\n2 Stunden\n3 Minuten\n@S@4 Sekunden\n" LC_ALL=de_AT.UTF-8 -- /a /s NEWEST
# Every sequence of /f, and a format ending in a lone backslash or percent.
check copy_in_program 0 '%Y=0 D=1 H=2 M=3 S=@S@4 %x %y \\ \\q\n|\r|\t|\\' LC_ALL=C -- /f '%%Y=%Y D=%D H=%H M=%M S=%S %x %y \\ \q\n|\r|\t|\' /s NEWEST
check copy_in_program 0 '100%%' LC_ALL=C -- /f '100%%%' /s NEWEST
check copy_in_program 0 '' LC_ALL=C -- /f '' /s NEWEST
check copy_in_program 0 "${found[de]}" LC_ALL=de_DE.UTF-8 -- /s NEWEST
check copy_in_program 0 "${found[en]}" LC_ALL=C -- /s NEWEST

[ "$failures" = 0 ] || fail "$failures checks failed"
echo "ok"
