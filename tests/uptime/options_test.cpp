// The command line as the user types it: each vector of arguments against
// the exact bytes printed and the exit status (-1 arrives as 255).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "saved_log_dir.h"
#include "uptime_runs.h"

namespace {

// PC1 booted 1 day, 2 hours, 3 minutes and 4 seconds before the fixed now.
const std::string kPc1Log =
    std::to_string(1) + " " + std::to_string(kFixedNow - 93784) + " info 6009 EventLog\n";

const char kSentence[] = "Up time: 0 years, 1 days, 2 hours, 3 minutes, and 4 seconds.\n";
const char kLines[] = "0 years\n1 days\n2 hours\n3 minutes\n4 seconds\n";
const char kAWithF[] =
    "The arguments /a and /f cannot be combined!\nType 'uptime /?' to get help.\n";
const char kFNeedsFormat[] =
    "The argument /f must be followed by the user defined format!\nType 'uptime /?' to get help.\n";
const char kSNeedsComputer[] =
    "The argument /s must be followed by a computer name!\nType 'uptime /?' to get help.\n";
const char kUnreachable[] = "OpenEventLog error: The RPC server is unavailable.\n";

std::string Unknown(const std::string& argument) {
  return "The argument " + argument + " is not known!\nType 'uptime /?' to get help.\n";
}

struct ScanCase {
  std::vector<std::string> arguments;
  std::string out;
  int status;
};

TEST(OptionScan, EachArgumentVectorPrintsItsBytesAndStatus) {
  SavedLogDir logs;
  logs.Add("PC1", kPc1Log);
  const std::string help = [] {
    UptimeRun run;
    return RunUptime(run, {"/?"}).out;
  }();
  ASSERT_FALSE(help.empty());

  const std::string long_name(126, 'n');
  const ScanCase cases[] = {
      {{"/s", "PC1"}, kSentence, 0},
      {{"/a", "/s", "PC1"}, kLines, 0},
      {{"/abc", "/s", "PC1"}, kLines, 0},  // only the second character counts
      {{"/sx", "PC1"}, kSentence, 0},
      {{"/a", "/a", "/s", "PC1"}, kLines, 0},
      {{"/s", "elsewhere", "/s", "PC1"}, kSentence, 0},  // the last /s wins
      {{"/f", "x", "/f", "%H", "/s", "PC1"}, "2", 0},    // the last /f wins
      {{"/f", "/a", "/s", "PC1"}, "/a", 0},              // a value is taken whatever it looks like
      {{"/f", "", "/s", "PC1"}, "", 0},
      {{"/a", "/f", "x"}, kAWithF, 255},
      {{"/f", "x", "/a"}, kAWithF, 255},
      {{"/f", "", "/a"}, kAWithF, 255},  // even an empty format is a format
      {{"/f"}, kFNeedsFormat, 255},
      {{"/s"}, kSNeedsComputer, 255},
      {{"/a", "/s"}, kSNeedsComputer, 255},
      {{"/A"}, Unknown("/A"), 255},
      {{"/"}, Unknown("/"), 255},
      {{"x"}, Unknown("x"), 255},
      {{""}, Unknown(""), 255},
      {{"/bogus", "/?"}, Unknown("/bogus"), 255},
      {{"/?", "/bogus"}, help, 0},
      {{"/?x"}, help, 0},
      {{"/s", "\\\\PC1"}, kSentence, 0},           // \\PC1, as a Windows administrator types it
      {{"/s", "\\\\\\\\PC1"}, kUnreachable, 255},  // \\\\PC1: no such computer
      {{"/s", long_name}, kUnreachable, 255},      // taken whole, never cut to fit
      {{"/s", std::string(10000, 'n')}, kUnreachable, 255},
      // The user's own text is written in code page 850 like everything else.
      {{"/\xC3\xA4"}, Unknown("/\x84"), 255},  // /ä
      {{"/f",
        "Gr\xC3\xB6\xC3\x9F"
        "e %H\\n",
        "/s", "PC1"},
       "Gr\x94\xE1"
       "e 2\n",
       0},  // Größe
      {{"/f", "\xE2\x82\xAC|\xE4", "/s", "PC1"},
       "?|\x84",
       0},  // € that 850 lacks; a lone byte as Windows-1252
  };
  for (const ScanCase& c : cases) {
    UptimeRun run;
    run.eventlog_dir = logs.path();
    const ProgramResult result = RunUptime(run, c.arguments);
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a.substr(0, 20) + "]";
    EXPECT_EQ(result.out, c.out) << shown;
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.err, "") << shown;
  }
}

TEST(OptionScan, GermanMistakesAreReportedInGerman) {
  const ScanCase cases[] = {
      {{"/a", "/f", "x"},
       "Die Argumente /a und /f k\x94nnen nicht gemeinsam verwendet werden!\n"
       "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",
       255},
      {{"/f"},
       "Das Argument /f muss vom gew\x81nschten Format gefolgt werden!\n"
       "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",
       255},
      {{"/s"},
       "Das Argument /s muss von einem Computernamen gefolgt werden!\n"
       "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",
       255},
  };
  for (const ScanCase& c : cases) {
    UptimeRun run;
    run.lang = "de_DE.UTF-8";
    const ProgramResult result = RunUptime(run, c.arguments);
    EXPECT_EQ(result.out, c.out) << c.arguments[0];
    EXPECT_EQ(result.status, c.status) << c.arguments[0];
  }
}

TEST(Help, BothLanguagesMatchTheirTextsByteForByte) {
  const struct {
    const char* lang;
    const char* file;
  } cases[] = {{"en_US.UTF-8", "help_en.txt"}, {"de_CH.UTF-8", "help_de.txt"}};
  for (const auto& c : cases) {
    std::ifstream file(std::string(EXPECTED_DIR) + "/" + c.file, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty()) << c.file;
    UptimeRun run;
    run.lang = c.lang;
    const ProgramResult result = RunUptime(run, {"/?"});
    EXPECT_EQ(result.out, expected) << c.file;
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
