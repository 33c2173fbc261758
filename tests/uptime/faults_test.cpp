// Every platform call that can fail and every allocation, failed in turn:
// each run prints its one message (or nothing when the system has no text
// for the error), ends with -1, and gives back everything it took, the
// latest first, as the ledger of the fault layer counts it.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ledger.h"
#include "saved_log_dir.h"
#include "uptime_runs.h"

namespace {

std::string NotFound(const std::string& system_text, const char* lang) {
  if (std::string(lang).rfind("de", 0) == 0) {
    return "Ereignis 6009 wurde im Ereignisprotokoll 'System' nicht "
           "gefunden!\nReadEventLog-Fehler: " +
           system_text + "minNumberOfBytesNeeded: 0\n";
  }
  return "Event 6009 not found in system log!\nReadEventLog error: " + system_text +
         "minNumberOfBytesNeeded: 0\n";
}

// How each kind of call is made to fail, and what the run then prints.
struct CallFault {
  const char* call;    // as the fault layer names it
  const char* action;  // fail:CODE sets CODE as the last error; malloc sets none of its own
  std::string english;
  std::string german;
};

const CallFault kCallFaults[] = {
    {"GetVersionExA", "fail:87", "GetVersionEx error: The parameter is incorrect.\n",
     "GetVersionEx error: Falscher Parameter.\n"},
    {"OpenEventLogA", "fail:5", "OpenEventLog error: Access is denied.\n",
     "OpenEventLog-Fehler: Zugriff verweigert\n"},
    {"ReadEventLogA", "fail:1500", NotFound("The event log file is corrupted.\n", "en"),
     NotFound("Die Ereignisprotokolldatei ist besch\x84"
              "digt.\n",
              "de")},  // ä
    {"malloc", "fail", "malloc error: Not enough storage is available to process this command.\n",
     "malloc-Fehler: Nicht gen\x81gend Speicher verf\x81gbar, um diesen Befehl zu "
     "verarbeiten.\n"},  // ü ü
};

// The system text itself cannot be had: its allocation fails.
constexpr const char* kNoSystemText = ",FormatMessageA=fail:8";

const std::vector<std::string> kArguments = {"/f", "%H", "/s", "PC1"};

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& line, const char* suffix) {
  const std::string tail = suffix;
  return line.size() >= tail.size() &&
         line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// What was taken was given back, the latest first; and the first failure
// ended the run: after it come only its report and the releases.
void ExpectBalanced(const Ledger& ledger, const std::string& faults) {
  EXPECT_EQ(ledger.Unbalanced(), "") << faults;
  bool failed = false;
  for (const std::string& line : ledger.Lines()) {
    const bool fails = EndsWith(line, " fail") || line.find(" fail ") != std::string::npos;
    const bool report = StartsWith(line, "FormatMessageA");
    const bool release = StartsWith(line, "CloseEventLog") || StartsWith(line, "free ") ||
                         StartsWith(line, "LocalFree");
    if (failed && !report && !release) ADD_FAILURE() << faults << ": the run went on with " << line;
    if (fails && !report) failed = true;
  }
  EXPECT_TRUE(failed) << faults << ": no call failed";
}

TEST(Faults, EachFailingCallIsReportedAndEverythingTakenIsGivenBack) {
  SavedLogDir logs;
  // The boot record is the third newest: three reads, then the expansion.
  const std::string boot = std::to_string(kFixedNow - 3600);
  logs.Add("PC1", "1 " + boot + " info 6009 EventLog\n2 " + boot + " info 7000 Srv\n3 " + boot +
                      " info 7001 Srv\n");

  // A run without faults shows which calls there are to fail.
  std::map<std::string, int> calls;
  {
    Ledger ledger;
    const ProgramResult clean = RunUptime(WithLedger(ledger.path(), logs.path()), kArguments);
    ASSERT_EQ(clean.out, "1");
    ASSERT_EQ(clean.status, 0);
    EXPECT_EQ(ledger.Unbalanced(), "");
    for (const CallFault& fault : kCallFaults)
      calls[fault.call] = ledger.Count(std::string(fault.call) + " ");
  }
  const std::map<std::string, int> expected_calls = {
      {"GetVersionExA", 1}, {"OpenEventLogA", 1}, {"ReadEventLogA", 3}, {"malloc", 3}};
  ASSERT_EQ(calls, expected_calls);

  for (const CallFault& fault : kCallFaults) {
    for (int nth = 1; nth <= calls[fault.call]; ++nth) {
      for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        for (const bool with_text : {true, false}) {
          const std::string faults = std::string(fault.call) + "#" + std::to_string(nth) + "=" +
                                     fault.action + (with_text ? "" : kNoSystemText);
          Ledger ledger;
          UptimeRun run = WithLedger(ledger.path(), logs.path(), faults);
          run.lang = lang;
          const ProgramResult result = RunUptime(run, kArguments);
          const std::string& message = lang[0] == 'd' ? fault.german : fault.english;
          EXPECT_EQ(result.out, with_text ? message : "") << faults << " " << lang;
          EXPECT_EQ(result.status, 255) << faults;
          EXPECT_EQ(result.err, "") << faults;
          ExpectBalanced(ledger, faults);
        }
      }
    }
  }
}

// Errors of other kinds through the same paths: a code the system has no
// text for prints nothing; a text with letters beyond ASCII arrives in code
// page 850; errors that a real log reports.
TEST(Faults, OtherErrorCodesOnTheSamePaths) {
  SavedLogDir logs;
  logs.Add("PC1",
           "1 " + std::to_string(kFixedNow - 3600) + " info 6009 EventLog\n2 1 info 7000 Srv\n");
  const struct {
    const char* faults;
    const char* lang;
    std::string out;
  } cases[] = {
      {"GetVersionExA=fail:99999", "en_US.UTF-8", ""},
      {"GetVersionExA=fail:122", "de_DE.UTF-8",
       "GetVersionEx error: Der an einen Systemaufruf \x81"
       "bergebene Datenbereich ist zu klein.\n"},  // ü
      {"OpenEventLogA=fail:1722", "de_DE.UTF-8",
       "OpenEventLog-Fehler: Der RPC-Server ist nicht verf\x81gbar.\n"},
      {"OpenEventLogA=fail:99999", "en_US.UTF-8", ""},
      {"ReadEventLogA#1=fail:6", "en_US.UTF-8", NotFound("The handle is invalid.\n", "en")},
      {"ReadEventLogA#2=fail:38", "en_US.UTF-8", NotFound("Reached the end of the file.\n", "en")},
      {"ReadEventLogA#2=fail:99999", "en_US.UTF-8", ""},
  };
  for (const auto& c : cases) {
    Ledger ledger;
    UptimeRun run = WithLedger(ledger.path(), logs.path(), c.faults);
    run.lang = c.lang;
    const ProgramResult result = RunUptime(run, {"/s", "PC1"});
    EXPECT_EQ(result.out, c.out) << c.faults;
    EXPECT_EQ(result.status, 255) << c.faults;
    ExpectBalanced(ledger, c.faults);
  }
}

// The file of a saved log opens but its size cannot be learned: whichever
// format, the open fails with the file's own error, as the platform
// reports an unreadable file; the first question about the file (is it a
// regular one?) fails the same way.
TEST(Faults, AFileWhoseSizeCannotBeLearnedFailsTheOpenWithItsError) {
  SavedLogDir logs;
  logs.Add("PC1", "1 " + std::to_string(kFixedNow - 3600) + " info 6009 EventLog\n");
  std::filesystem::copy_file(SAMPLE_EVTX, logs.path() + "/W7.evtx");
  const struct {
    const char* computer;
    const char* faults;
    std::string out;
  } cases[] = {
      {"PC1", "fstat#2=fail:13", "OpenEventLog error: Access is denied.\n"},
      {"W7", "fstat#2=fail:13", "OpenEventLog error: Access is denied.\n"},
      {"W7", "fstat#1=fail:13", "OpenEventLog error: Access is denied.\n"},
      {"PC1", "fstat#2=fail:12",
       "OpenEventLog error: Not enough storage is available to process this command.\n"},
      {"W7", "fstat#2=fail:12",
       "OpenEventLog error: Not enough storage is available to process this command.\n"},
  };
  for (const auto& c : cases) {
    Ledger ledger;
    const ProgramResult result =
        RunUptime(WithLedger(ledger.path(), logs.path(), c.faults), {"/s", c.computer});
    EXPECT_EQ(result.out, c.out) << c.computer << " " << c.faults;
    EXPECT_EQ(result.status, 255) << c.computer << " " << c.faults;
    ExpectBalanced(ledger, c.faults);
  }
}

}  // namespace
