// The C++ tests' side of the CI rule in tests/support/checks.sh: under CI
// (CI=true) a missing tool fails the test instead of skipping it.
#ifndef UPTIME_TESTS_UNDER_CI_H
#define UPTIME_TESTS_UNDER_CI_H

#include <cstdlib>
#include <cstring>

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

#endif
