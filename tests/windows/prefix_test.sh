#!/usr/bin/env bash
# make_prefix (lib.sh) with stand-ins for Wine's commands, so that Wine's
# answers can be chosen: a new prefix whose first programs fail to start
# is made once more, and a kernel that refuses the programs ("Exec format
# error") is believed at once.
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
    echo "FAIL: wineboot answering $(tr '\n' '|' <"$work/answers"): status $code (not $status), $got_starts starts (not $starts), last words \"$(last_words "$work")\" (not \"$words\"); said: $(cat "$work/err")" >&2
    failures=$((failures + 1))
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
  { echo "FAIL: the second try is not announced: $(cat "$work/err")" >&2; failures=$((failures + 1)); }

[ "$failures" = 0 ] || fail "$failures ways of making a prefix went wrong"
echo "ok"
