#!/usr/bin/env bash
# The version resources and the icon of the built programs, as the system's
# version and resource functions read them back from the files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools wine diff
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
for program in uptime Laufzeit; do
  exe=$WINDOWS_BIN/$program.exe
  [ -f "$exe" ] || { problem "$exe missing"; continue; }
  name=$(windows_name "$exe" "$work") || { problem "winepath cannot name $exe: $(cat "$work/winepath.err")"; continue; }
  wine_tool "$work/$program.txt" "$work/err" wine "$WINDOWS_TOOLS/version_info.exe" "$name" || true
  if ! diff -u "$here/expected/version_$program.txt" "$work/$program.txt" >&2; then
    problem "resources of $program.exe differ"
  fi
done
[ "$failures" = 0 ] || fail "$failures programs with wrong resources"
echo "ok"
