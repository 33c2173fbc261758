#!/usr/bin/env bash
# The zip for Windows users as they unpack it: one folder named after the
# package with the two programs, built and stripped of debug sections, and
# the manuals in Windows-1252 with CR LF, nothing else.
#   package_test.sh i686|x64
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
arch=$1
case $arch in
i686) objdump=i686-w64-mingw32-objdump ;;
x64) objdump=x86_64-w64-mingw32-objdump ;;
*) fail "unknown architecture $arch" ;;
esac
need_tools cmake cmp iconv "$objdump"
zip=$(package_zip "$arch")
zip_name=$(basename "$zip")
folder=$(package_folder "$arch")
bin=$(build_dir "$arch")/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

(cd "$work" && cmake -E tar xf "$zip")
files=$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
want="$folder $folder/LIESMICH.txt $folder/Laufzeit.exe $folder/README.txt $folder/uptime.exe "
[ "$files" = "$want" ] || problem "$zip_name: holds $files, not $want"
unpacked=$work/$folder
# sections FILE: the names of the file's sections, one line.
sections() {
  "$objdump" -h "$1" | awk '$1 ~ /^[0-9]+$/ { printf "%s ", $2 }'
}
for program in uptime.exe Laufzeit.exe; do
  [ -f "$unpacked/$program" ] || continue
  packed=$(sections "$unpacked/$program")
  built=$(sections "$bin/$program")
  wanted=""
  for section in $built; do
    [[ $section == .debug_* ]] || wanted+="$section "
  done
  [ "$wanted" != "$built" ] || problem "$zip_name: $bin/$program has no debug sections to strip: $built"
  [ "$packed" = "$wanted" ] || problem "$zip_name: $program has the sections $packed, not those built less the debug ones: $wanted"
done
for text in LIESMICH.txt README.txt; do
  [ -f "$unpacked/$text" ] || continue
  # Every line ends in CR LF, the last one too.
  [ "$(tr -cd '\n' <"$unpacked/$text" | wc -c)" = "$(grep -c $'\r$' "$unpacked/$text")" ] || problem "$zip_name: $text has a line without CR LF"
  [ "$(tail -c 2 "$unpacked/$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] || problem "$zip_name: $text does not end in CR LF"
  iconv -f WINDOWS-1252 -t UTF-8 "$unpacked/$text" >"$work/$text.utf8" 2>/dev/null || problem "$zip_name: $text is not Windows-1252"
  ! grep -q '@' "$unpacked/$text" || problem "$zip_name: $text has a name left unfilled: $(grep '@' "$unpacked/$text")"
  for word in "/?" "/s <" "/f <" "/a" ERRORLEVEL Laufzeit; do
    grep -qi -- "$word" "$unpacked/$text" || problem "$zip_name: $text does not mention $word"
  done
done
# German umlauts as Windows-1252 bytes: "für" with 0xFC.
LC_ALL=C grep -q $'f\xfcr' "$unpacked/LIESMICH.txt" || problem "$zip_name: LIESMICH.txt has no \"für\" in Windows-1252"
[ "$failures" = 0 ] || fail "$failures problems"
echo "ok"
