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

# expected TEXT: TEXT with printf escapes, as the program hands it to
# standard output; text mode turns each line feed into CR LF on the way, so
# a system text's own CR LF arrives as CR CR LF.
expected() {
  printf '%b' "${1//\\n/\\r\\n}"
}

# check LOCALE STATUS EXPECTED_FILE ARGS...: runs uptime.exe ARGS and
# compares its status, its standard output byte for byte, and an empty
# standard error.
check() {
  local locale=$1 status=$2 want=$3
  shift 3
  local code=0
  in_locale "$locale" wine "$uptime" "$@" >"$work/out" 2>"$work/err" || code=$?
  local what="uptime $* ($locale)"
  if [ "$code" != "$status" ]; then
    echo "FAIL: $what: status $code, not $status" >&2
    failures=$((failures + 1))
  fi
  if ! cmp -s "$work/out" "$want"; then
    echo "FAIL: $what: standard output differs; got:" >&2
    show "$work/out" >&2
    echo "  wanted:" >&2
    show "$want" >&2
    failures=$((failures + 1))
  fi
  if [ -s "$work/err" ]; then
    echo "FAIL: $what: wrote to standard error: $(cat "$work/err")" >&2
    failures=$((failures + 1))
  fi
}

# check_text LOCALE STATUS TEXT ARGS...: check with the expected output given
# as TEXT (see expected).
check_text() {
  local locale=$1 status=$2
  expected "$3" >"$work/want"
  shift 3
  check "$locale" "$status" "$work/want" "$@"
}

# The help texts: German for the five German regions, English for the rest.
sed 's/$/\r/' "$expected_dir/help_de.txt" >"$work/help_de"
sed 's/$/\r/' "$expected_dir/help_en.txt" >"$work/help_en"
for locale in de_DE de_CH de_AT de_LU de_LI; do
  check "$locale" 0 "$work/help_de" '/?'
done
for locale in C en_GB fr_FR; do
  check "$locale" 0 "$work/help_en" '/?'
done
# Nothing after /? is looked at.
check C 0 "$work/help_en" '/?' /bogus

# Argument errors; -1 arrives as 255.
help_en="Type 'uptime /?' to get help.\n"
help_de="Geben Sie f\x81r Hilfe 'uptime /?' ein.\n"
check_text C 255 "The argument /x is not known!\n$help_en" /x
check_text C 255 "The argument /A is not known!\n$help_en" /A
check_text C 255 "The argument / is not known!\n$help_en" /
check_text C 255 "The argument x is not known!\n$help_en" x
check_text C 255 "The argument /bogus is not known!\n$help_en" /bogus '/?'
check_text C 255 "The arguments /a and /f cannot be combined!\n$help_en" /a /f x
check_text C 255 "The arguments /a and /f cannot be combined!\n$help_en" /f x /a
check_text C 255 "The argument /f must be followed by the user defined format!\n$help_en" /f
check_text C 255 "The argument /s must be followed by a computer name!\n$help_en" /a /s
check_text de_DE 255 "Das Argument /x ist nicht bekannt!\n$help_de" /x
check_text de_AT 255 "Die Argumente /a und /f k\x94nnen nicht gemeinsam verwendet werden!\n$help_de" /a /f x
check_text de_CH 255 "Das Argument /f muss vom gew\x81nschten Format gefolgt werden!\n$help_de" /f
check_text de_LI 255 "Das Argument /s muss von einem Computernamen gefolgt werden!\n$help_de" /s

# The user's own text comes in the ANSI code page and is written in code
# page 850 like the rest (a with diaeresis: 0x84).
check_text de_DE 255 "Das Argument /\x84 ist nicht bekannt!\n$help_de" "/ä"

# Output that cannot be written whole fails the run; nothing goes to
# standard error.
code=0
in_locale C wine "$uptime" '/?' >/dev/full 2>"$work/err" || code=$?
if [ "$code" != 255 ] || [ -s "$work/err" ]; then
  echo "FAIL: uptime /? > /dev/full: status $code, standard error: $(cat "$work/err")" >&2
  failures=$((failures + 1))
fi

# Wine's event log service has a System log without records: the first
# read fails at its end, and the system's text for that is printed. Every
# other computer is out of reach. German system texts come in code page
# 1252 and are printed in code page 850 (u with diaeresis: 0x81).
check_text C 255 "Event 6009 not found in system log!\nReadEventLog error: End of file.\r\nminNumberOfBytesNeeded: 0\n"
check_text C 255 "Event 6009 not found in system log!\nReadEventLog error: End of file.\r\nminNumberOfBytesNeeded: 0\n" /a
check_text de_DE 255 "Ereignis 6009 wurde im Ereignisprotokoll 'System' nicht gefunden!\nReadEventLog-Fehler: Ende der Datei.\r\nminNumberOfBytesNeeded: 0\n" /f '%Y'
check_text C 255 "OpenEventLog error: RPC server unavailable.\r\n" /s nowhere
check_text de_DE 255 "OpenEventLog-Fehler: RPC-Server nicht verf\x81gbar.\r\n" /a /s gibtsnicht

# Outside the NT family every run, /? included, ends at once. Wine reports
# Windows 98 when its Version setting says so.
wine reg add 'HKCU\Software\Wine' /v Version /d win98 /f >/dev/null 2>&1
check_text C 255 "Uptime can be executed on Windows NT/2000/XP computers only!\n" '/?'
check_text de_LU 255 "Uptime kann nur auf Windows NT/2000/XP-Computern ausgef\x81hrt werden!\n" /a
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1
check C 0 "$work/help_en" '/?'

[ "$failures" = 0 ] || fail "$failures checks failed"
echo "ok"
