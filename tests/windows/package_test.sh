#!/usr/bin/env bash
# The zip for Windows users as they unpack it: the two programs, the same
# bytes as built, and the manuals in Windows-1252 with CR LF, nothing else.
#   package_test.sh i686|x64
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
arch=$1
need_tools cmake cmp iconv
zip=$(package_zip "$arch")
bin=$(build_dir "$arch")/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
problem() {
  echo "FAIL: $(basename "$zip"): $*" >&2
  failures=$((failures + 1))
}

(cd "$work" && cmake -E tar xf "$zip")
files=$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$files" = "LIESMICH.txt Laufzeit.exe README.txt uptime.exe " ] || problem "holds $files"
for program in uptime.exe Laufzeit.exe; do
  cmp -s "$work/$program" "$bin/$program" || problem "$program differs from $bin/$program"
done
for text in LIESMICH.txt README.txt; do
  [ -f "$work/$text" ] || continue
  # Every line ends in CR LF, the last one too.
  [ "$(tr -cd '\n' <"$work/$text" | wc -c)" = "$(grep -c $'\r$' "$work/$text")" ] || problem "$text has a line without CR LF"
  [ "$(tail -c 2 "$work/$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] || problem "$text does not end in CR LF"
  iconv -f WINDOWS-1252 -t UTF-8 "$work/$text" >"$work/$text.utf8" 2>/dev/null || problem "$text is not Windows-1252"
  ! grep -q '@' "$work/$text" || problem "$text has a name left unfilled: $(grep '@' "$work/$text")"
  for word in "/?" "/s <" "/f <" "/a" ERRORLEVEL Laufzeit; do
    grep -qi -- "$word" "$work/$text" || problem "$text does not mention $word"
  done
done
# German umlauts as Windows-1252 bytes: "für" with 0xFC.
LC_ALL=C grep -q $'f\xfcr' "$work/LIESMICH.txt" || problem "LIESMICH.txt has no \"für\" in Windows-1252"
[ "$failures" = 0 ] || fail "$failures problems"
echo "ok"
