#!/usr/bin/env bash
# Wine failing now and then to start a program, as lib.sh meets it, with
# Wine's answers made up: a new prefix whose first programs fail to start
# is made once more, while a kernel that refuses the programs ("Exec format
# error") is believed at once (make_prefix); a run that ends as the program
# never ends, saying nothing, is run once more, and no other
# (rerun_silent_end, under run_under_wine and wine_tool).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# wineboot answers with the next line of $work/answers: "ok", or the words
# it dies with; each start is counted in $work/starts.
cat >"$work/bin/wineboot" <<'STAND_IN'
#!/bin/sh
echo start >>"$WORK/starts"
answer=$(sed -n "$(wc -l <"$WORK/starts")p" "$WORK/answers")
[ "$answer" = ok ] && exit 0
echo "$answer" >&2
exit 1
STAND_IN
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wine"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH WORK=$work

failures=0
# made_as_it_should ANSWERS WANT_STATUS WANT_STARTS WANT_WORDS: make_prefix
# with wineboot answering ANSWERS (one per line) ends with WANT_STATUS after
# WANT_STARTS starts, with WANT_WORDS as Wine's last words.
made_as_it_should() {
  local answers=$1 status=$2 starts=$3 words=$4 code=0
  printf '%b\n' "$answers" >"$work/answers"
  : >"$work/starts"
  (WINEPREFIX=$work/prefix make_prefix i686 "$work") 2>"$work/err" || code=$?
  local got_starts
  got_starts=$(wc -l <"$work/starts")
  if [ "$code" != "$status" ] || [ "$got_starts" != "$starts" ] || [ "$(last_words "$work")" != "$words" ]; then
    problem "wineboot answering $(tr '\n' '|' <"$work/answers"): status $code (not $status), $got_starts starts (not $starts), last words \"$(last_words "$work")\" (not \"$words\"); said: $(cat "$work/err")"
  fi
}
dll='wine: could not load kernel32.dll, status c0000135'
refused='/usr/bin/wine-stable: 40: exec: /usr/lib/wine/wine: Exec format error'
made_as_it_should 'ok' 0 1 ''
made_as_it_should "$dll\n$dll" 1 2 "$dll"
made_as_it_should "$refused\nok" 1 1 "$refused"
made_as_it_should "$dll\nok" 0 2 ''
# The second try is announced, with the first one's last words.
grep -qF "note: Wine did not start the i686 programs in a new prefix ($dll); it is made once more" "$work/err" ||
  problem "the second try is not announced: $(cat "$work/err")"

# rerun_as_it_should RUNNER STATUS OUT ERR RERUN: under RUNNER, a first
# run ending with STATUS, printing OUT and ERR, is run once more (RERUN
# yes) or not (no).
rerun_as_it_should() {
  local runner=$1
  shift
  printf '%s' "$2" >"$work/first.out"
  printf '%s' "$3" >"$work/first.err"
  : >"$work/runs"
  local code=0 want_code=$1 want_runs=1
  [ "$4" = no ] || want_code=0 want_runs=2
  "$runner" "$work/out" "$work/err" first_then_fine "$1" 2>"$work/said" || code=$?
  if [ "$code" != "$want_code" ] || [ "$(wc -l <"$work/runs")" != "$want_runs" ]; then
    problem "$runner: a run ending with $1, saying \"$2\" and \"$3\": status $code (not $want_code), $(wc -l <"$work/runs") runs (not $want_runs)"
  fi
}
# first_then_fine STATUS: the first run prints $work/first.out and
# $work/first.err and ends with STATUS; any later one succeeds.
first_then_fine() {
  echo run >>"$work/runs"
  [ "$(wc -l <"$work/runs")" = 1 ] || return 0
  cat "$work/first.out"
  cat "$work/first.err" >&2
  return "$1"
}
# Words with _ for their spaces; - for none.
# Our programs end with 0 or 255, Wine's tools with 0.
while read -r runner status out err rerun; do
  [ "$out" != - ] || out=
  [ "$err" != - ] || err=
  rerun_as_it_should "$runner" "$status" "${out//_/ }" "${err//_/ }" "$rerun"
done <<'CASES'
run_under_wine 1   -  -                                                  yes
run_under_wine 1   -  uptime-with-logs:_this_host_runs_no_32-bit_programs  yes
run_under_wine 139 -  note:_Wine_did_not_start_the_x64_programs            yes
run_under_wine 1   -  FAIL:_winepath_cannot_name_/srv/logs_for_Windows      no
run_under_wine 255 -  -                                                  no
run_under_wine 1   1  -                                                  no
run_under_wine 0   -  -                                                  no
wine_tool      255 -  -                                                  yes
wine_tool      1   -  winepath:_no_such_file                             no
wine_tool      0   -  -                                                  no
CASES

[ "$failures" = 0 ] || fail "$failures ways of meeting Wine's failures went wrong"
echo "ok"
