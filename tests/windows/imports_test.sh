#!/usr/bin/env bash
# What the Windows programs of one build need from the system, read from
# the files without running them: the machine they are for, system DLLs
# only (no runtime DLL of the compiler beside them), only functions checked
# to exist on the oldest Windows of that machine, a subsystem version its
# loader accepts, and the right subsystem for each program.
#   imports_test.sh i686|x64
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
arch=$1
case $arch in
# NT 4.0 to XP load subsystem version 4.0.
i686) objdump=i686-w64-mingw32-objdump format=pei-i386 list=xp_imports.txt want_version=4.0 ;;
# 64-bit Windows begins with XP x64 and Server 2003 SP1, NT 5.2.
x64) objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 list=x64_imports.txt want_version=5.2 ;;
*) fail "unknown architecture $arch" ;;
esac
bin=$(build_dir "$arch")/bin
need_tools "$objdump" awk
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll "
failures=0

for program in uptime:3 Laufzeit:2; do
  name=${program%%:*}
  want_subsystem=${program##*:}
  headers=$("$objdump" -p "$bin/$name.exe")
  [[ $headers == *"file format $format"* ]] || problem "$name.exe is not $format: $(head -2 <<<"$headers" | tail -1)"
  while read -r dll function; do
    [[ $system_dlls == *" ${dll,,} "* ]] || problem "$name.exe imports from $dll, not a system DLL"
    grep -qx "$dll $function" "$here/$list" || problem "$name.exe imports $dll $function, not in $list"
  done < <(awk '/DLL Name:/ {dll=$3} /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ {print dll, $3}' <<<"$headers")
  subsystem=$(awk '$1 == "Subsystem" {print $2 + 0}' <<<"$headers")
  [ "$subsystem" = "$want_subsystem" ] || problem "$name.exe has subsystem $subsystem, not $want_subsystem"
  version=$(awk '$1 == "MajorSubsystemVersion" {major=$2} $1 == "MinorSubsystemVersion" {minor=$2} END {print major "." minor}' <<<"$headers")
  [[ $version == "$want_version" ]] || problem "$name.exe asks for subsystem version $version, not $want_version"
done
[ "$failures" = 0 ] || fail "$failures import problems"
echo "ok"
