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
