#!/usr/bin/env bash
# uptime.exe on Wine: the bytes on standard output and the exit status for
# the help texts in every language, the argument errors, a platform outside
# the NT family, the event log as Wine provides it (a local log with no
# records, no remote computers), all through the text-mode output of the
# system's runtime library.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools wine cmp od
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
uptime=$WINDOWS_BIN/uptime.exe
expected_dir=$here/../uptime/expected
failures=0

# uptime_exe OUT ERR [NAME=VALUE...] -- ARGS...: uptime.exe ARGS under
# Wine with the settings in its environment, for check; standard error
# stays empty.
uptime_exe() {
  local out=$1 err=$2 settings=()
  shift 2
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  local code=0
  run_under_wine "$out" "$err" env -u LANGUAGE "${settings[@]}" wine "$uptime" "$@" || code=$?
  [ ! -s "$err" ] || problem "uptime $* (${settings[*]}): wrote to standard error"
  return "$code"
}
CHECK_DIR=$work

# as_want FILE: the text of FILE as check's WANT.
as_want() {
  local text
  text=$(sed 's/\\/\\\\/g' "$1")
  echo "${text//$'\n'/\\n}\\n"
}

# The help texts: German for the five German regions and for German
# without a region (the platform takes it as German in Germany), English
# for the rest.
help_de=$(as_want "$expected_dir/help_de.txt")
help_en=$(as_want "$expected_dir/help_en.txt")
for locale in de_DE.UTF-8 de_CH.UTF-8 de_AT.UTF-8 de_LU.UTF-8 de_LI.UTF-8 de; do
  check uptime_exe 0 "$help_de" LC_ALL="$locale" -- '/?'
done
for locale in C en_GB.UTF-8 fr_FR.UTF-8; do
  check uptime_exe 0 "$help_en" LC_ALL="$locale" -- '/?'
done
# Nothing after /? is looked at.
check uptime_exe 0 "$help_en" LC_ALL=C -- '/?' /bogus

# Argument errors; -1 arrives as 255.
for_help_en="Type 'uptime /?' to get help.\n"
for_help_de="Geben Sie f\x81r Hilfe 'uptime /?' ein.\n"
check uptime_exe 255 "The argument /x is not known!\n$for_help_en" LC_ALL=C -- /x
check uptime_exe 255 "The argument /A is not known!\n$for_help_en" LC_ALL=C -- /A
check uptime_exe 255 "The argument / is not known!\n$for_help_en" LC_ALL=C -- /
check uptime_exe 255 "The argument x is not known!\n$for_help_en" LC_ALL=C -- x
check uptime_exe 255 "The argument /bogus is not known!\n$for_help_en" LC_ALL=C -- /bogus '/?'
check uptime_exe 255 "The arguments /a and /f cannot be combined!\n$for_help_en" LC_ALL=C -- /a /f x
check uptime_exe 255 "The arguments /a and /f cannot be combined!\n$for_help_en" LC_ALL=C -- /f x /a
check uptime_exe 255 "The argument /f must be followed by the user defined format!\n$for_help_en" LC_ALL=C -- /f
check uptime_exe 255 "The argument /s must be followed by a computer name!\n$for_help_en" LC_ALL=C -- /a /s
check uptime_exe 255 "Das Argument /x ist nicht bekannt!\n$for_help_de" LC_ALL=de_DE.UTF-8 -- /x
check uptime_exe 255 "Die Argumente /a und /f k\x94nnen nicht gemeinsam verwendet werden!\n$for_help_de" LC_ALL=de_AT.UTF-8 -- /a /f x
check uptime_exe 255 "Das Argument /f muss vom gew\x81nschten Format gefolgt werden!\n$for_help_de" LC_ALL=de_CH.UTF-8 -- /f
check uptime_exe 255 "Das Argument /s muss von einem Computernamen gefolgt werden!\n$for_help_de" LC_ALL=de_LI.UTF-8 -- /s

# The user's own text comes in the ANSI code page and is written in code
# page 850 like the rest (a with diaeresis: 0x84).
check uptime_exe 255 "Das Argument /\x84 ist nicht bekannt!\n$for_help_de" LC_ALL=de_DE.UTF-8 -- "/ä"

# Output that cannot be written whole fails the run; nothing goes to
# standard error.
code=0
env -u LANGUAGE LC_ALL=C wine "$uptime" '/?' >/dev/full 2>"$work/err" || code=$?
if [ "$code" != 255 ] || [ -s "$work/err" ]; then
  problem "uptime /? > /dev/full: status $code, standard error: $(cat "$work/err")"
fi

# Wine's event log service has a System log without records: the first
# read fails at its end, and the system's text for that is printed. Every
# other computer is out of reach. German system texts come in code page
# 1252 and are printed in code page 850 (u with diaeresis: 0x81).
check uptime_exe 255 "Event 6009 not found in system log!\nReadEventLog error: End of file.\r\nminNumberOfBytesNeeded: 0\n" LC_ALL=C --
check uptime_exe 255 "Event 6009 not found in system log!\nReadEventLog error: End of file.\r\nminNumberOfBytesNeeded: 0\n" LC_ALL=C -- /a
check uptime_exe 255 "Ereignis 6009 wurde im Ereignisprotokoll 'System' nicht gefunden!\nReadEventLog-Fehler: Ende der Datei.\r\nminNumberOfBytesNeeded: 0\n" LC_ALL=de_DE.UTF-8 -- /f '%Y'
check uptime_exe 255 "OpenEventLog error: RPC server unavailable.\r\n" LC_ALL=C -- /s nowhere
check uptime_exe 255 "OpenEventLog-Fehler: RPC-Server nicht verf\x81gbar.\r\n" LC_ALL=de_DE.UTF-8 -- /a /s gibtsnicht

# Outside the NT family every run, /? included, ends at once. Wine reports
# Windows 98 when its Version setting says so.
wine_reg add 'HKCU\Software\Wine' /v Version /d win98 /f || fail "cannot make Wine report Windows 98"
check uptime_exe 255 "Uptime can be executed on Windows NT/2000/XP computers only!\n" LC_ALL=C -- '/?'
check uptime_exe 255 "Uptime kann nur auf Windows NT/2000/XP-Computern ausgef\x81hrt werden!\n" LC_ALL=de_LU.UTF-8 -- /a
wine_reg delete 'HKCU\Software\Wine' /v Version /f || fail "cannot make Wine report its own version again"
check uptime_exe 0 "$help_en" LC_ALL=C -- '/?'

[ "$failures" = 0 ] || fail "$failures checks failed"
echo "ok"
