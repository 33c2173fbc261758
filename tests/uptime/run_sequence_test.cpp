// The run before the search: the platform check, with the platform made to
// report another family. A failing version query is in the fault table.
#include <string>

#include <gtest/gtest.h>

#include "uptime_runs.h"

namespace {

UptimeRun WithFaults(const std::string& faults, const std::string& lang = "en_US.UTF-8") {
  UptimeRun run;
  run.program = UPTIME_FAULTS_EXE;
  run.faults = faults;
  run.lang = lang;
  return run;
}

TEST(RunSequence, OutsideTheNtFamilyEveryCommandLineGetsTheSameRefusal) {
  for (const char* lang : {"en_US.UTF-8", "de_LU.UTF-8"}) {
    const std::string expected =
        std::string(lang).rfind("de", 0) == 0
            ? "Uptime kann nur auf Windows NT/2000/XP-Computern ausgef\x81hrt werden!\n"
            : "Uptime can be executed on Windows NT/2000/XP computers only!\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"/?"}, {"/a"}, {"bogus"}, {"/s"}}) {
      const ProgramResult result =
          RunUptime(WithFaults("GetVersionExA=platform:1", lang), arguments);
      EXPECT_EQ(result.out, expected) << lang << " " << arguments.size();
      EXPECT_EQ(result.status, 255);
    }
  }
}

}  // namespace
