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

// What the tool writes reaches file descriptor 1 as it was written when it
// is no terminal: code page 850 bytes kept, a formatted text longer than
// the stack's room, more than the holder keeps at a time.
TEST(Console, APipeGetsEveryByteAsWritten) {
  int out_pipe[2];
  ASSERT_EQ(pipe(out_pipe), 0);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(out_pipe[1], STDOUT_FILENO), STDOUT_FILENO);
  close(out_pipe[1]);

  const std::string long_text(3000, 'x');
  const std::string many_bytes(10000, '\x81');
  bool flushed = false;
  {
    ConsoleOutput console;
    ConsoleWrite("Geben Sie f\x81r Hilfe\n");
    ConsolePrintf("%s|%d\n", long_text.c_str(), -42);
    ConsoleWriteBytes(many_bytes.data(), many_bytes.size());
    ConsoleWriteBytes("\0end", 4);
    flushed = console.Flush();
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);

  std::string seen;
  char chunk[4096];
  for (ssize_t got; (got = read(out_pipe[0], chunk, sizeof chunk)) > 0;)
    seen.append(chunk, static_cast<std::size_t>(got));
  close(out_pipe[0]);
  EXPECT_TRUE(flushed);
  EXPECT_EQ(seen, "Geben Sie f\x81r Hilfe\n" + long_text + "|-42\n" + many_bytes +
                      std::string("\0end", 4));
}

}  // namespace
