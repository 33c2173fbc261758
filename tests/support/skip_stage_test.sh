#!/usr/bin/env bash
# A stage of tests/run that cannot run on this machine, for want of its
# tools: it ends with status 0 and leaves its reason for tests/run to repeat,
# so that the stages after it still run; under CI it fails instead. Each
# stage is run with a PATH that holds a shell and nothing of the stage's
# own tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/support/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in bash dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
# skipped_as_it_should STAGE CI STATUS: outside CI the stage ends with 0
# and leaves its reason; under CI it fails with 1 and leaves none.
skipped_as_it_should() {
  local reason
  reason=$(cat "$work/skipped")
  if [ "$2" = true ]; then
    [ "$3" = 1 ] && [ -z "$reason" ]
  else
    [ "$3" = 0 ] && [[ $reason == "$1: missing "* ]]
  fi
}
failures=0
for stage in memcheck fuzz windows package; do
  for ci in false true; do
    : >"$work/skipped"
    code=0
    env -i PATH="$work/bin" CI="$ci" SKIPPED_STAGES="$work/skipped" bash "$root/tests/$stage/run" \
      >"$work/out" 2>&1 || code=$?
    if ! skipped_as_it_should "$stage" "$ci" "$code"; then
      echo "FAIL: $stage without its tools (CI=$ci): status $code; kept: $(cat "$work/skipped"); said: $(tail -n 1 "$work/out")" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" = 0 ] || fail "$failures stages did not skip as they should"
echo "ok"
