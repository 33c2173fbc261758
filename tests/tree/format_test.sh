#!/usr/bin/env bash
# The tree keeps one layout: every tracked C and C++ file is as clang-format
# lays it out by the root's .clang-format.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/support/checks.sh"
need_tools clang-format git
cd "$top"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: its tracked files cannot be listed" >&2
  under_ci && exit 1
  exit 77
fi
# --Werror makes each file that differs a failure, named with the line.
git ls-files -z -- '*.c' '*.cpp' '*.h' ':!tests/fuzz/corpus' | xargs -0 clang-format --dry-run --Werror
