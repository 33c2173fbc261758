#!/usr/bin/env bash
# Without a display: one line on standard error and a failing status, for
# an unset DISPLAY and for one that cannot be reached: a socket in a folder
# made for the test, so surely nothing listens there.
set -uo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
for display in "" "$folder/X0:0"; do
  err=$(env DISPLAY="$display" "$LAUFZEIT" "Hallo" 2>&1 >/dev/null)
  code=$?
  lines=$(printf '%s\n' "$err" | wc -l)
  if [ "$code" -eq 0 ] || [ "$code" -ge 128 ] || [ "$lines" -ne 1 ] || [[ $err != *display* ]]; then
    echo "FAIL: DISPLAY='$display': status $code, stderr: $err" >&2
    exit 1
  fi
done
echo "ok"
