// The run before the search: the version query and the platform check,
// with the platform made to fail or to report another family.
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "ledger.h"
#include "uptime_runs.h"

namespace {

UptimeRun WithFaults(const std::string& faults, const std::string& lang = "en_US.UTF-8") {
  UptimeRun run;
  run.program = UPTIME_FAULTS_EXE;
  run.faults = faults;
  run.lang = lang;
  return run;
}

TEST(RunSequence, AFailedVersionQueryPrintsTheSystemTextOrNothing) {
  const struct {
    const char* faults;
    const char* lang;
    const char* out;
  } cases[] = {
      {"GetVersionExA=fail:87", "en_US.UTF-8", "GetVersionEx error: The parameter is incorrect.\n"},
      {"GetVersionExA=fail:122", "de_DE.UTF-8",
       "GetVersionEx error: Der an einen Systemaufruf \x81" "bergebene Datenbereich ist zu klein.\n"},
      {"GetVersionExA=fail:99999", "en_US.UTF-8", ""},  // no system text: nothing to say
      {"GetVersionExA=fail:87,FormatMessageA=fail:8", "en_US.UTF-8", ""},
  };
  for (const auto& c : cases) {
    Ledger ledger;
    UptimeRun run = WithFaults(c.faults, c.lang);
    run.ledger = ledger.path();
    const ProgramResult result = RunUptime(run, {"/?"});
    EXPECT_EQ(result.out, c.out) << c.faults;
    EXPECT_EQ(result.status, 255) << c.faults;
    EXPECT_EQ(ledger.Unbalanced(), "") << c.faults;
  }
}

TEST(RunSequence, OutsideTheNtFamilyEveryCommandLineGetsTheSameRefusal) {
  for (const char* lang : {"en_US.UTF-8", "de_LU.UTF-8"}) {
    const std::string expected =
        std::string(lang).rfind("de", 0) == 0
            ? "Uptime kann nur auf Windows NT/2000/XP-Computern ausgef\x81hrt werden!\n"
            : "Uptime can be executed on Windows NT/2000/XP computers only!\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"/?"}, {"/a"}, {"bogus"}, {"/s"}}) {
      const ProgramResult result = RunUptime(WithFaults("GetVersionExA=platform:1", lang), arguments);
      EXPECT_EQ(result.out, expected) << lang << " " << arguments.size();
      EXPECT_EQ(result.status, 255);
    }
  }
}

TEST(RunSequence, TheRealVersionQueryAsksForTheExactStructureSize) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version - 1;
  EXPECT_FALSE(GetVersionExA(&version));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  version.dwOSVersionInfoSize = 148;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_GT(version.dwMajorVersion, 0u);
}

}  // namespace
