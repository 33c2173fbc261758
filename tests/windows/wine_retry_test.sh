#!/usr/bin/env bash
# Wine failing now and then to start a program, as lib.sh meets it, with
# Wine's answers made up: a new prefix whose first programs fail to start
# is made once more, while a kernel that refuses the programs ("Exec format
# error") is believed at once (make_prefix); a run that ends as the program
# never ends, saying nothing, is run once more, and no other
# (rerun_silent_end, under run_under_wine and wine_tool). Each retry is
# tallied with its first try's output and whether Wine's server was lost,
# only one layer retries, and under CI a retry with the server still there
# fails the run (retry_verdict).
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
export PATH=$work/bin:$PATH WORK=$work WINE_RETRIES=$work/retries
unset WINE_RETRY_OUTSIDE WINE_SERVER_PID

failures=0
# made_as_it_should ANSWERS WANT_STATUS WANT_STARTS WANT_WORDS [OUTSIDE]:
# make_prefix with wineboot answering ANSWERS (one per line) ends with
# WANT_STATUS after WANT_STARTS starts, with WANT_WORDS as Wine's last
# words. OUTSIDE: run under an outer retry layer.
made_as_it_should() {
  local answers=$1 status=$2 starts=$3 words=$4 outside=${5:-} code=0
  printf '%b\n' "$answers" >"$work/answers"
  : >"$work/starts"
  (WINE_RETRY_OUTSIDE=$outside WINEPREFIX=$work/prefix make_prefix i686 "$work") 2>"$work/err" || code=$?
  local got_starts
  got_starts=$(wc -l <"$work/starts")
  if [ "$code" != "$status" ] || [ "$got_starts" != "$starts" ] || [ "$(last_words "$work")" != "$words" ]; then
    problem "wineboot answering $(tr '\n' '|' <"$work/answers") (outer layer: ${outside:-no}): status $code (not $status), $got_starts starts (not $starts), last words \"$(last_words "$work")\" (not \"$words\"); said: $(cat "$work/err")"
  fi
}
dll='wine: could not load kernel32.dll, status c0000135'
refused='/usr/bin/wine-stable: 40: exec: /usr/lib/wine/wine: Exec format error'
made_as_it_should 'ok' 0 1 ''
made_as_it_should "$dll\n$dll" 1 2 "$dll"
made_as_it_should "$refused\nok" 1 1 "$refused"
made_as_it_should "$dll\nok" 1 1 "$dll" 1
: >"$WINE_RETRIES"
made_as_it_should "$dll\nok" 0 2 ''
# The second try is announced and tallied, with the first one's words.
grep -qF "note: Wine did not start the i686 programs in a new prefix ($dll); asked once more." "$work/err" &&
  grep -qxF "  | $dll" "$work/err" ||
  problem "the second try is not announced with the first one's words: $(cat "$work/err")"
grep -qxF "unexplained windows: Wine did not start the i686 programs in a new prefix ($dll) (Wine's server of the prefix runs on)" \
  "$WINE_RETRIES" || problem "the second try is not tallied: $(cat "$WINE_RETRIES")"

# rerun_as_it_should RUNNER STATUS OUT ERR RERUN [OUTSIDE]: under RUNNER,
# a first run ending with STATUS, printing OUT and ERR, is run once more
# (RERUN yes) or not (no), and only a rerun is tallied, with the first
# run's standard error kept. OUTSIDE: under an outer retry layer.
rerun_as_it_should() {
  local runner=$1 outside=${6:-}
  shift
  printf '%s' "$2" >"$work/first.out"
  printf '%s' "$3" >"$work/first.err"
  : >"$work/runs"
  : >"$WINE_RETRIES"
  rm -f "$work/err.first"
  local code=0 want_code=$1 want_runs=1 want_tally=0
  [ "$4" = no ] || want_code=0 want_runs=2 want_tally=1
  WINE_RETRY_OUTSIDE=$outside "$runner" "$work/out" "$work/err" fails_then_fine 1 "$1" 2>"$work/said" || code=$?
  local what="$runner (outer layer: ${outside:-no}): a run ending with $1, saying \"$2\" and \"$3\""
  if [ "$code" != "$want_code" ] || [ "$(wc -l <"$work/runs")" != "$want_runs" ]; then
    problem "$what: status $code (not $want_code), $(wc -l <"$work/runs") runs (not $want_runs)"
  fi
  if [ "$(wc -l <"$WINE_RETRIES")" != "$want_tally" ]; then
    problem "$what: tallied as \"$(cat "$WINE_RETRIES")\""
  elif [ "$want_tally" = 1 ] && ! cmp -s "$work/first.err" "$work/err.first"; then
    problem "$what: the first run's standard error is not kept"
  fi
}
# fails_then_fine N STATUS: the first N runs print $work/first.out and
# $work/first.err and end with STATUS; any later one succeeds.
fails_then_fine() {
  echo run >>"$work/runs"
  [ "$(wc -l <"$work/runs")" -le "$1" ] || return 0
  cat "$work/first.out"
  cat "$work/first.err" >&2
  return "$2"
}
# Words with _ for their spaces; - for none.
# Our programs end with 0 or 255, Wine's tools with 0.
while read -r runner status out err rerun outside; do
  [ "$out" != - ] || out=
  [ "$err" != - ] || err=
  rerun_as_it_should "$runner" "$status" "${out//_/ }" "${err//_/ }" "$rerun" "$outside"
done <<'CASES'
run_under_wine 1   -  -                                                  yes
run_under_wine 1   -  uptime-with-logs:_this_host_runs_no_32-bit_programs  yes
run_under_wine 139 -  note:_Wine_did_not_start_the_x64_programs            yes
run_under_wine 1   -  FAIL:_winepath_cannot_name_/srv/logs_for_Windows      no
run_under_wine 255 -  -                                                  no
run_under_wine 1   1  -                                                  no
run_under_wine 0   -  -                                                  no
run_under_wine 1   -  -                                                  no  1
wine_tool      255 -  -                                                  yes
wine_tool      1   -  winepath:_no_such_file                             no
wine_tool      0   -  -                                                  no
wine_tool      255 -  -                                                  no  1
CASES

# One layer: a check whose program runs a tool of Wine's that ends
# silently twice is run twice in all, not once more inside and outside.
: >"$work/runs"
: >"$WINE_RETRIES"
inner_tool() {
  wine_tool "$work/inner.out" "$work/inner.err" fails_then_fine 2 1
}
code=0
run_under_wine "$work/out" "$work/err" inner_tool 2>"$work/said" || code=$?
[ "$code" = 1 ] && [ "$(wc -l <"$work/runs")" = 2 ] ||
  problem "a silent tool inside a check: status $code (not 1), $(wc -l <"$work/runs") runs (not 2, one layer retrying)"

# The evidence: a retry is explained when the server make_prefix started
# has gone, and not when it still runs. A stand-in named wineserver runs
# in the prefix's environment.
mkdir "$work/server"
printf '#!/bin/sh\nsleep 60\n' >"$work/server/wineserver"
chmod +x "$work/server/wineserver"
WINEPREFIX=$work/prefix "$work/server/wineserver" &
server=$!
deadline=$((SECONDS + 10))
until [ "$(WINEPREFIX=$work/prefix wine_server_pid)" = "$server" ]; do
  [ $SECONDS -lt $deadline ] || fail "the stand-in Wine server is not found"
done
while read -r pid kind; do
  : >"$work/runs"
  : >"$WINE_RETRIES"
  WINEPREFIX=$work/prefix WINE_SERVER_PID=${pid/server/$server} \
    run_under_wine "$work/out" "$work/err" fails_then_fine 1 1 2>"$work/said" || true
  grep -q "^$kind windows: " "$WINE_RETRIES" ||
    problem "a retry with the server pid $pid recorded: tallied as \"$(cat "$WINE_RETRIES")\", not $kind"
done <<'CASES'
server  unexplained
1       lost
CASES
kill "$server"
wait "$server" 2>/dev/null || true

# The verdict: the retries are listed; under CI one without a lost server
# fails the run.
while read -r ci tally want; do
  [ "$tally" != - ] || tally=
  printf '%b' "${tally//_/ }" >"$WINE_RETRIES"
  code=0
  CI=$ci retry_verdict "$WINE_RETRIES" >"$work/listed" 2>&1 || code=$?
  [ "$code" = "$want" ] || problem "retry_verdict under CI=$ci, tally \"$tally\": status $code, not $want"
  [ ! -s "$WINE_RETRIES" ] || grep -qF "$(head -n 1 "$WINE_RETRIES")" "$work/listed" ||
    problem "retry_verdict does not list the retries: $(cat "$work/listed")"
done <<'CASES'
true  -                                                0
true  lost_windows.console.i686:_x\n                  0
true  lost_windows.console.i686:_x\nunexplained_w:_y\n 1
false unexplained_windows.console.i686:_x\n           0
CASES

[ "$failures" = 0 ] || fail "$failures ways of meeting Wine's failures went wrong"
echo "ok"
