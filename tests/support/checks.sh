# What every shell test and every stage of tests/run uses: tools it needs,
# how it fails, and how a stage that cannot run here is skipped.

# Under CI, which runs the tests with CI=true (that value, no other), what
# a test needs must be there: a missing tool is a failure, not a skip. The
# C++ tests keep the same rule (under_ci.h).
under_ci() { [ "${CI:-}" = "true" ]; }

# missing_tools TOOL...: those of the tools that are not on the PATH, on
# one line; nothing when all are there.
missing_tools() {
  local tool missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  echo "${missing[*]}"
}

# need_tools TOOL...: a test that lacks one of the tools is skipped (status
# 77, which ctest counts as skipped), except under CI, where it fails.
need_tools() {
  local missing
  missing=$(missing_tools "$@")
  [ -z "$missing" ] && return 0
  echo "missing tools: $missing" >&2
  under_ci && exit 1
  exit 77
}

# skip_stage STAGE REASON: a stage of tests/run that cannot run on this
# machine ends here. Under CI that fails it (status 1); elsewhere it ends
# with status 0, so that the stages after it still run, and tests/run
# repeats the reason in its last lines (from $SKIPPED_STAGES).
skip_stage() {
  if under_ci; then
    echo "$1: FAILED: $2" >&2
    exit 1
  fi
  echo "$1: SKIPPED: $2" >&2
  [ -z "${SKIPPED_STAGES:-}" ] || echo "$1: $2" >>"$SKIPPED_STAGES"
  exit 0
}

# need_stage_tools STAGE TOOL...: skip_stage when a tool is missing.
need_stage_tools() {
  local stage=$1 missing
  shift
  missing=$(missing_tools "$@")
  [ -z "$missing" ] || skip_stage "$stage" "missing $missing (tools/install-deps installs them)"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# problem WHAT...: a failed check, said in one "FAIL:" line and counted in
# the test's $failures, which the test ends on.
problem() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# show FILE: the bytes of FILE, for a failure message.
show() {
  od -An -c "$1" | sed 's/^/    /'
}

# check RUNNER STATUS WANT [NAME=VALUE...] -- ARGS...: one run of a
# program, made by RUNNER OUT ERR [NAME=VALUE...] -- ARGS..., which writes
# its standard output to OUT and its standard error to ERR (files in
# $CHECK_DIR) and returns its status. The status must be STATUS and the
# standard output the bytes of WANT (printf escapes; "*" takes any output;
# each line feed arrives as CR LF when CHECK_TEXT_MODE=1; a count of
# seconds written @S@N may be N or one more, for a clock that ticked). A
# runner finds further faults itself with problem. On a failure the
# standard error is shown, and CHECK_EXPLAIN, when set, is run.
check() {
  local runner=$1 status=$2 want=$3
  shift 3
  local dir=${CHECK_DIR:?} code=0 failed_before=$failures
  local what="$* "
  what=${what/-- /}
  "$runner" "$dir/out" "$dir/err" "$@" || code=$?
  [ "$code" = "$status" ] || problem "$what: status $code, not $status"
  if [ "$want" != "*" ] && ! output_is "$want" "$dir/out" "$dir/want"; then
    problem "$what: standard output differs; got:"
    show "$dir/out" >&2
    echo "  wanted:" >&2
    show "$dir/want" >&2
  fi
  if [ "$failures" != "$failed_before" ]; then
    [ ! -s "$dir/err" ] || sed 's/^/  stderr: /' "$dir/err" >&2
    [ -z "${CHECK_EXPLAIN:-}" ] || "$CHECK_EXPLAIN"
  fi
}

# output_is WANT OUT WANT_FILE: OUT holds the bytes of WANT, as check takes
# it; WANT_FILE gets them (with @S@N as N when none matched).
output_is() {
  local want=$1 tick seconds wanted
  for tick in 1 0; do
    wanted=$want
    while [[ $wanted =~ @S@([0-9]+) ]]; do
      seconds=$((BASH_REMATCH[1] + tick))
      wanted=${wanted/"@S@${BASH_REMATCH[1]}"/$seconds}
    done
    if [ "${CHECK_TEXT_MODE:-}" = 1 ]; then
      printf '%b' "$wanted" | sed -z 's/\n/\r\n/g' >"$3"
    else
      printf '%b' "$wanted" >"$3"
    fi
    cmp -s "$2" "$3" && return 0
  done
  return 1
}
