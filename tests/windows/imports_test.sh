#!/usr/bin/env bash
# What the Windows programs need from the system, read from their import
# tables: system DLLs only (no runtime DLL of the compiler beside them),
# only functions checked to exist on Windows XP, a subsystem version that
# the NT 4.0 to XP loaders accept, and the right subsystem for each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools i686-w64-mingw32-objdump awk
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll "
failures=0
problem() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for program in uptime:3 Laufzeit:2; do
  name=${program%%:*}
  want_subsystem=${program##*:}
  headers=$(i686-w64-mingw32-objdump -p "$WINDOWS_BIN/$name.exe")
  while read -r dll function; do
    [[ $system_dlls == *" ${dll,,} "* ]] || problem "$name.exe imports from $dll, not a system DLL"
    grep -qx "$dll $function" "$here/xp_imports.txt" || problem "$name.exe imports $dll $function, not checked for XP"
  done < <(awk '/DLL Name:/ {dll=$3} /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ {print dll, $3}' <<<"$headers")
  subsystem=$(awk '$1 == "Subsystem" {print $2 + 0}' <<<"$headers")
  [ "$subsystem" = "$want_subsystem" ] || problem "$name.exe has subsystem $subsystem, not $want_subsystem"
  version=$(awk '$1 == "MajorSubsystemVersion" {major=$2} $1 == "MinorSubsystemVersion" {minor=$2} END {print major "." minor}' <<<"$headers")
  [[ $version == 4.0 ]] || problem "$name.exe asks for subsystem version $version; NT 4.0 needs 4.0"
done
[ "$failures" = 0 ] || fail "$failures import problems"
echo "ok"
