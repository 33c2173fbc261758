#!/usr/bin/env bash
# check (checks.sh), the one comparison of a program's run that the shell
# tests share, against a made-up runner: what it lets pass and what it
# counts as failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/support/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CHECK_DIR=$work
# A failed check is explained further by CHECK_EXPLAIN (Wine's tests: was
# the server lost?), a passed one not.
explain() { echo explained >&2; }
CHECK_EXPLAIN=explain

# made_up OUT ERR [NAME=VALUE...] -- STATUS PRINTED [OWN]: prints PRINTED
# (printf escapes) and "said" on standard error, ends with STATUS; OWN
# "fault": finds a fault itself.
made_up() {
  local out=$1 err=$2
  shift 2
  while [ "$1" != -- ]; do shift; done
  shift
  printf '%b' "$2" >"$out"
  echo said >"$err"
  [ "${3:-}" != fault ] || problem "the runner's own finding"
  return "$1"
}

outer_failures=0
# Each case: text mode, the status and output wanted, the run's status,
# its output and its own finding, the failures wanted (_ for a space, - for
# nothing).
while read -r text_mode want_status want ran_status printed own want_failures; do
  [ "$want" != - ] || want=
  [ "$printed" != - ] || printed=
  failures=0
  CHECK_TEXT_MODE=$text_mode check made_up "$want_status" "${want//_/ }" -- "$ran_status" "${printed//_/ }" "$own" \
    2>"$work/said"
  if [ "$failures" != "$want_failures" ]; then
    echo "FAIL: check wanting $want_status \"$want\" (text mode $text_mode), the run $ran_status \"$printed\" $own: $failures failures, not $want_failures" >&2
    outer_failures=$((outer_failures + 1))
  elif [ "$failures" != 0 ] && ! { grep -qx '  stderr: said' "$work/said" && grep -qx explained "$work/said"; }; then
    echo "FAIL: a failed check does not show the standard error and the explanation: $(cat "$work/said")" >&2
    outer_failures=$((outer_failures + 1))
  elif [ "$failures" = 0 ] && [ -s "$work/said" ]; then
    echo "FAIL: a passed check says: $(cat "$work/said")" >&2
    outer_failures=$((outer_failures + 1))
  fi
done <<'CASES'
0 0   a\n         0   a\n        -     0
0 0   a\n         255 a\n        -     1
0 255 a\n         0   b\n        -     2
0 0   -           0   -          -     0
0 0   *           0   anything   -     0
0 0   a\n         0   a\n        fault 1
1 0   a\nb\n      0   a\r\nb\r\n -     0
1 0   a\n         0   a\n        -     1
0 0   @S@4_s      0   4_s        -     0
0 0   @S@4_s      0   5_s        -     0
0 0   @S@4_s      0   6_s        -     1
0 0   @S@59_@S@9  0   60_10      -     0
CASES
[ "$outer_failures" = 0 ] || exit 1
echo "ok"
