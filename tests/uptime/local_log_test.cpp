// This computer's log comes from the kernel's boot time in /proc/stat. What
// stands there is put in place in a mount namespace of the run's own: a
// device or FIFO bound over it, or a file that never names the boot time,
// ends the run with its message instead of a hang.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "under_ci.h"

namespace {

// Runs uptime with `stand_in` bound over /proc/stat, the run bounded in time
// so that a hang fails rather than stalls the suite.
ProgramResult RunWithStat(const std::string& stand_in) {
  return RunProgram("/usr/bin/unshare", {"-m", "--propagation", "private", "sh", "-c",
                                         "mount --bind \"$0\" /proc/stat && exec timeout 20 \"$1\"",
                                         stand_in, UPTIME_EXE});
}

bool CanBindOverStat() {
  return RunProgram("/usr/bin/unshare", {"-m", "--propagation", "private", "mount", "--bind",
                                         "/proc/stat", "/proc/stat"})
             .status == 0;
}

class LocalLog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (CanBindOverStat()) return;
    if (UnderCi()) FAIL() << "no mount namespace to put a stand-in /proc/stat in";
    GTEST_SKIP() << "no mount namespace (needs root)";
  }
  void TearDown() override {
    for (const std::string& path : made_) std::remove(path.c_str());
  }
  std::string Make(const std::string& name) {
    made_.push_back(::testing::TempDir() + "local_log_" + name + "_" + std::to_string(getpid()));
    std::remove(made_.back().c_str());
    return made_.back();
  }

 private:
  std::vector<std::string> made_;
};

TEST_F(LocalLog, TakesTheBootTimeFromTheKernelsLine) {
  const std::string stat = Make("stat");
  std::ofstream(stat) << "cpu  1 2 3 4\nintr 5\nbtime " << std::time(nullptr) - 90061
                      << "\nprocesses 7\n";
  const ProgramResult run = RunWithStat(stat);
  EXPECT_EQ(run.status, 0) << run.out;
  // The boot lies 1 day, 1 hour, 1 minute and 1 second back; the second may
  // turn while the run starts.
  EXPECT_EQ(run.out.rfind("Up time: 0 years, 1 days, 1 hours, 1 minutes, and ", 0), 0u) << run.out;
}

TEST_F(LocalLog, ANonFileOrEndlessStatFailsWithItsMessage) {
  const std::string fifo = Make("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string endless = Make("endless");
  {
    std::ofstream out(endless);
    const std::string line(4095, 'x');
    for (int i = 0; i < 600; ++i) out << line << '\n';  // 2.4 MB, no boot time
  }
  for (const std::string& stand_in : {std::string("/dev/zero"), fifo, endless}) {
    const ProgramResult run = RunWithStat(stand_in);
    EXPECT_EQ(run.status, 255) << stand_in << ": " << run.out;
    EXPECT_EQ(run.out.rfind("OpenEventLog error: ", 0), 0u) << stand_in << ": " << run.out;
    EXPECT_EQ(run.err, "") << stand_in;
  }
}

}  // namespace
