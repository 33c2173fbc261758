// What a person at a terminal sees: the code page 850 bytes shown as their
// characters when the terminal speaks UTF-8, and kept as bytes otherwise.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "console.h"

namespace {

// Runs uptime /x on a new pseudo-terminal and returns what the terminal got.
std::string OnTerminal(const char* lang) {
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    setenv("LANG", lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LC_MESSAGES");
    execl(UPTIME_EXE, UPTIME_EXE, "/x", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return "forkpty failed";
  std::string seen;
  char chunk[4096];
  for (ssize_t got; (got = read(terminal, chunk, sizeof chunk)) > 0;) {
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  close(terminal);
  waitpid(pid, nullptr, 0);
  return seen;
}

TEST(Console, AUtf8TerminalShowsTheCharacters) {
  const std::string seen = OnTerminal("de_DE.UTF-8");
  EXPECT_NE(seen.find("Geben Sie f\xC3\xBCr Hilfe"), std::string::npos) << seen;
}

TEST(Console, AnotherTerminalGetsTheCodePageBytes) {
  const std::string seen = OnTerminal("de_DE.ISO-8859-1");
  EXPECT_NE(seen.find("Geben Sie f\x81r Hilfe"), std::string::npos) << seen;
}

}  // namespace

namespace {

// Nothing is set up before main: standard output is the runtime's own until
// the entry makes the holder, and is given back when the holder ends.
TEST(Console, StandardOutputIsReplacedOnlyWhileTheHolderLives) {
  std::fflush(stdout);
  FILE* const runtime_stdout = stdout;
  {
    const ConsoleOutput console;
    EXPECT_NE(stdout, runtime_stdout);
  }
  EXPECT_EQ(stdout, runtime_stdout);
}

}  // namespace
