#!/usr/bin/env bash
# The version resources and the icon group of one build's programs as they
# are stored in the files, decompiled by binutils' windres without running
# anything: the same facts as the system's functions read back under Wine
# (expected/version_*.txt), less the icon's loading.
#   resource_file_test.sh i686|x64
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
arch=$1
case $arch in
i686) windres=i686-w64-mingw32-windres ;;
x64) windres=x86_64-w64-mingw32-windres ;;
*) fail "unknown architecture $arch" ;;
esac
bin=$(build_dir "$arch")/bin
need_tools "$windres" awk sort diff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# facts: windres's resource script on standard input, the lines of
# expected/version_*.txt on standard output.
facts() {
  LC_ALL=C awk -f "$here/resource_facts.awk"
}

failures=0
for program in uptime Laufzeit; do
  exe=$bin/$program.exe
  if ! "$windres" -J coff -O rc -i "$exe" >"$work/$program.rc" 2>"$work/err"; then
    problem "$windres cannot read $exe: $(cat "$work/err")"
    continue
  fi
  facts <"$work/$program.rc" >"$work/$program.txt"
  if ! grep -v '^icon image:' "$here/expected/version_$program.txt" | diff -u - "$work/$program.txt" >&2; then
    problem "resources stored in $arch $program.exe differ"
  fi
done
# Laufzeit.exe declares itself aware of the screen's resolution, so that
# Vista and later let it scale its form itself instead of stretching it.
if [ -f "$work/Laufzeit.rc" ] && ! awk '/^1 24 / { manifest = 1 } manifest && /<dpiAware [^>]*>true<\/dpiAware>/ { found = 1 }
    END { exit !found }' "$work/Laufzeit.rc"; then
  problem "$arch Laufzeit.exe has no manifest declaring it aware of the screen's resolution"
fi
[ "$failures" = 0 ] || fail "$failures programs with wrong resources"
echo "ok"
