// Standard output that cannot take everything at once, or at all: what was
// printed arrives whole or the run fails, and nothing goes to standard error.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

extern char** environ;

namespace {

std::string ReadToEnd(int fd) {
  std::string text;
  char chunk[65536];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

struct OutputRun {
  int status = -1;
  std::string err;
};

// Runs uptime with the file actions that set up its standard output;
// `drain` reads standard output (when it is a pipe) while the program runs.
template <typename Drain>
OutputRun RunWithOutput(const std::vector<std::string>& arguments,
                        posix_spawn_file_actions_t* actions, Drain drain) {
  OutputRun run;
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_adddup2(actions, err_pipe[1], STDERR_FILENO);
  std::vector<char*> argv = {const_cast<char*>(UPTIME_EXE)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, UPTIME_EXE, actions, nullptr, argv.data(), environ);
  close(err_pipe[1]);
  if (spawned == 0) {
    drain();
    run.err = ReadToEnd(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(err_pipe[0]);
  return run;
}

const std::vector<std::vector<std::string>> kOutputs = {{}, {"/a"}, {"/f", "%S"}, {"/?"}};

TEST(Output, AFullDiskOrAClosedOutputFailsTheRun) {
  for (const bool closed : {false, true}) {
    for (const auto& arguments : kOutputs) {
      const std::string name =
          (closed ? "closed output, " : "/dev/full, ") + (arguments.empty() ? "" : arguments[0]);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      if (closed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      }
      const OutputRun run = RunWithOutput(arguments, &actions, [] {});
      posix_spawn_file_actions_destroy(&actions);
      EXPECT_EQ(run.status, 255) << name;
      EXPECT_EQ(run.err, "") << name;
    }
  }
}

// The pipe is full and non-blocking when the program starts: each write
// would block, and is taken only as the test reads.
TEST(Output, ANonBlockingPipeGetsEverything) {
  const std::vector<std::vector<std::string>> cases = {{"/?"}, {"/f", std::string(100000, 'x')}};
  for (const auto& arguments : cases) {
    const std::string expected = RunProgram(UPTIME_EXE, arguments).out;
    ASSERT_FALSE(expected.empty());
    int out_pipe[2];
    ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(out_pipe[1], F_SETFL, O_NONBLOCK), 0);
    std::size_t filled = 0;
    const std::string filler(4096, '-');
    for (ssize_t put; (put = write(out_pipe[1], filler.data(), filler.size())) > 0;) {
      filled += static_cast<std::size_t>(put);
    }
    ASSERT_EQ(errno, EAGAIN);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    std::string got;
    const OutputRun run = RunWithOutput(arguments, &actions, [&] {
      close(out_pipe[1]);
      got = ReadToEnd(out_pipe[0]);
    });
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[0]);
    EXPECT_EQ(run.status, 0) << arguments[0];
    EXPECT_EQ(run.err, "") << arguments[0];
    ASSERT_GE(got.size(), filled) << arguments[0];
    EXPECT_EQ(got.substr(filled), expected) << arguments[0];
  }
}

}  // namespace
