# What every shell test uses: tools it needs, and how it fails.

# Under CI, which runs the tests with CI=true (that value, no other), what
# a test needs must be there: a missing tool is a failure, not a skip. The
# C++ tests keep the same rule (under_ci.h).
under_ci() { [ "${CI:-}" = "true" ]; }

# A missing tool skips the test (status 77), except under CI, where it fails.
need_tools() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "missing tools: ${missing[*]}" >&2
  under_ci && exit 1
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
