// The search for the newest boot record, through the built program with
// saved logs, a fixed clock and the ledger of what each run took.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evt_image.h"
#include "ledger.h"
#include "saved_log_dir.h"
#include "uptime_runs.h"

namespace {

// Runs the built program against saved logs and checks what it prints, its exit status and the log
// reads it makes. A case writes its records as text into a log folder, with times counted back
// from the fixed clock, so the expected up time is a constant. The run gets the folder and, in
// most tests here, the path of a ledger, which is read back afterwards to count calls and to see
// that none is left unbalanced. The last test uses the real clock instead and compares with
// /proc/uptime.
std::string At(long long seconds_before_now) {
  return std::to_string(kFixedNow - seconds_before_now);
}

// Boot records at these times print these sentences.
const std::string kBoot = At(93784);      // 1 day, 2:03:04 ago
const std::string kEarlier = At(200000);  // 2 days, 7:33:20 ago
const std::string kLater = At(60);
const char kFound[] = "Up time: 0 years, 1 days, 2 hours, 3 minutes, and 4 seconds.\n";
const char kFoundEarlier[] = "Up time: 0 years, 2 days, 7 hours, 33 minutes, and 20 seconds.\n";

// The system text must bring its own newline, since the line with the byte count follows it
// directly.
std::string NotFound(const std::string& system_text, int bytes_needed) {
  return "Event 6009 not found in system log!\nReadEventLog error: " + system_text +
         "minNumberOfBytesNeeded: " + std::to_string(bytes_needed) + "\n";
}

// One log and what the walk over it must give. Records are listed oldest first, one to a line; a
// number at the end of a line, where there is one, is the record's length in bytes.
struct WalkCase {
  const char* name;
  std::string records;
  bool wrapped;
  std::string out;
  int status;
  int reads;  // read calls the walk makes
};

// The read counts pin down where the walk stops. With five records and the boot record at number
// 3, reads of 5, 4 and 3 make three calls; a log without a match costs one call more than it has
// records, the one that meets the end.
TEST(BootSearch, WalksBackToTheNewestBootRecord) {
  const WalkCase cases[] = {
      {"newest record is the boot record",
       "1 " + kEarlier + " info 6005 EventLog\n2 " + kBoot + " info 6009 EventLog\n", false, kFound,
       0, 1},
      {"the newest of several boot records wins",
       "1 " + kEarlier + " info 6009 EventLog\n2 " + kEarlier + " info 6005 EventLog\n3 " + kBoot +
           " info 6009 EventLog\n4 " + kBoot + " info 6005 EventLog\n5 " + kLater +
           " info 7036 Srv\n",
       false, kFound, 0, 3},
      {"wrong type, source or id is passed over",
       "1 " + kEarlier + " info 6009 EventLog\n2 " + kBoot + " warning 6009 EventLog\n3 " + kBoot +
           " error 6009 EventLog\n4 " + kBoot + " audit-success 6009 EventLog\n5 " + kBoot +
           " info 6009 EventLogs\n6 " + kBoot + " info 6009 Event\n7 " + kBoot +
           " info 0x17790000 EventLog\n8 " + kBoot + " info 6008 EventLog\n",
       false, kFoundEarlier, 0, 8},
      {"source in any case",
       "1 " + kEarlier + " info 6009 EventLog\n2 " + kBoot + " info 6009 eVENTlOG\n", false, kFound,
       0, 1},
      {"bits above the low 16 of the id",
       "1 " + kBoot + " info 0xC0011779 EVENTLOG\n2 " + kLater + " info 1 Srv\n", false, kFound, 0,
       2},
      {"empty log", "", false, NotFound("Reached the end of the file.\n", 0), 255, 1},
      {"no boot record", "1 " + kBoot + " info 6005 EventLog\n2 " + kLater + " info 7000 Srv\n",
       false, NotFound("Reached the end of the file.\n", 0), 255, 3},
      {"a record too big for the buffer stops the walk",
       "1 " + kBoot + " info 6009 EventLog\n2 " + kLater + " info 7000 Big 2000\n3 " + kLater +
           " info 7001 Srv\n",
       false, NotFound("The data area passed to a system call is too small.\n", 2000), 255, 2},
      {"a record just fitting the buffer is read",
       "1 " + kBoot + " info 6009 EventLog\n2 " + kLater + " info 7000 Big 1024\n", false, kFound,
       0, 2},
      {"the newest record has the largest number",
       "4294967294 " + kEarlier + " info 6009 EventLog\n4294967295 " + kBoot +
           " info 6009 EventLog\n",
       false, kFound, 0, 1},
      {"record numbers run on past the largest",
       "4294967295 " + kBoot + " info 6009 EventLog\n0 " + kLater + " info 7000 Srv\n", false,
       kFound, 0, 2},
      {"wrapped log",
       "100 " + kEarlier + " info 6009 EventLog 200\n101 " + kBoot +
           " info 6009 EventLog 300\n102 " + kLater + " info 7000 Srv 400\n103 " + kLater +
           " info 7001 Srv 200\n104 " + kLater + " info 7002 Srv 100\n",
       true, kFound, 0, 4},
  };
  for (const WalkCase& c : cases) {
    SavedLogDir logs;
    logs.Add("PC1", c.records, c.wrapped);
    // A ledger per case, so the counts start from nothing and an unbalanced call is reported under
    // the case that made it.
    Ledger ledger;
    UptimeRun run = WithLedger(ledger.path(), logs.path());
    const ProgramResult result = RunUptime(run, {"/s", "PC1"});
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(ledger.Count("ReadEventLogA"), c.reads) << c.name;
    EXPECT_EQ(ledger.Unbalanced(), "") << c.name;
  }
}

TEST(BootSearch, TheCursorComesFromTheNewestRecordAndThenCountsDown) {
  SavedLogDir logs;
  logs.Add("PC1", "7 " + kBoot + " info 6009 EventLog\n8 " + kLater + " info 1 Srv\n9 " + kLater +
                      " info 2 Srv\n");
  Ledger ledger;
  const UptimeRun run = WithLedger(ledger.path(), logs.path());
  ASSERT_EQ(RunUptime(run, {"/s", "pc1"}).out, kFound);  // the file name matches in any case
  std::vector<std::string> reads;
  for (const std::string& line : ledger.Lines()) {
    if (line.rfind("ReadEventLogA", 0) == 0) reads.push_back(line);
  }
  // The first number is the flags, the second the record asked for. Flags 9 are a sequential
  // backward read, which needs no number and finds the newest record, here also 9. Flags 10 are a
  // backward seek, so the program itself must count down to 8 and 7.
  const std::vector<std::string> expected = {"ReadEventLogA 9 0 ok", "ReadEventLogA 10 8 ok",
                                             "ReadEventLogA 10 7 ok"};
  EXPECT_EQ(reads, expected);
}

TEST(BootSearch, UnreachableAndDamagedLogsAreReported) {
  SavedLogDir logs;
  const std::string good = "1 " + kBoot + " info 6009 EventLog\n2 " + kLater +
                           " info 7000 Srv\n3 " + kLater + " info 7001 Srv\n";
  logs.Add("GOOD", good);
  const std::vector<unsigned char> image = ReadLogFile(logs.path() + "/GOOD.evt");
  ASSERT_GT(image.size(), 200u);

  logs.AddBytes("NOTALOG", std::vector<unsigned char>(100, 'x'));
  // Half the file keeps the header but loses the end, so the open itself must fail and not a later
  // read.
  logs.AddBytes("TRUNCATED",
                std::vector<unsigned char>(image.begin(),
                                           image.begin() + static_cast<long>(image.size() / 2)));
  std::vector<unsigned char> damaged = image;
  // 48 is where record 1 starts. The byte there is the low byte of its length, which is enough
  // because the record is shorter than 256 bytes; 4 more skips the length word of record 2. The
  // walk reads record 3 and fails at record 2, before it gets to the boot record.
  damaged[48 + damaged[48] + 4] ^= 0xFF;  // the signature of record 2
  logs.AddBytes("DAMAGED", damaged);
  ASSERT_EQ(mkfifo((logs.path() + "/FIFO.evt").c_str(), 0600),
            0);  // would block an open that waits for a writer

  const char kCorrupt[] = "The event log file is corrupted.\n";
  const struct {
    const char* computer;
    const char* lang;
    std::string out;
  } cases[] = {
      // A name no computer can have is refused before any look-up: the
      // tests ask no name server (names that do not resolve are tried in
      // the remote log test, inside a network namespace of its own).
      {"NO*SUCH", "en_US.UTF-8", "OpenEventLog error: The RPC server is unavailable.\n"},
      {"NO*SUCH", "de_DE.UTF-8", "OpenEventLog-Fehler: Der RPC-Server ist nicht verf\x81gbar.\n"},
      {"NOTALOG", "en_US.UTF-8", std::string("OpenEventLog error: ") + kCorrupt},
      {"TRUNCATED", "en_US.UTF-8", std::string("OpenEventLog error: ") + kCorrupt},
      {"DAMAGED", "en_US.UTF-8", NotFound(kCorrupt, 0)},
      {"FIFO", "en_US.UTF-8", std::string("OpenEventLog error: ") + kCorrupt},
      {"../GOOD", "en_US.UTF-8", "OpenEventLog error: The RPC server is unavailable.\n"},
  };
  // A failed open or read must still leave the ledger balanced, whichever step it fails at.
  for (const auto& c : cases) {
    Ledger ledger;
    UptimeRun run = WithLedger(ledger.path(), logs.path());
    run.lang = c.lang;
    const ProgramResult result = RunUptime(run, {"/s", c.computer});
    EXPECT_EQ(result.out, c.out) << c.computer;
    EXPECT_EQ(result.status, 255) << c.computer;
    EXPECT_EQ(ledger.Unbalanced(), "") << c.computer;
  }
}

// An empty log under a Swiss German locale: the language part of the name is enough to pick the
// German text.
TEST(BootSearch, GermanReportOfAFailedSearch) {
  SavedLogDir logs;
  logs.Add("PC1", "");
  UptimeRun run;
  run.eventlog_dir = logs.path();
  run.lang = "de_CH.UTF-8";
  const ProgramResult result = RunUptime(run, {"/s", "PC1"});
  EXPECT_EQ(result.out,
            "Ereignis 6009 wurde im Ereignisprotokoll 'System' nicht gefunden!\n"
            "ReadEventLog-Fehler: Das Ende der Datei wurde erreicht.\nminNumberOfBytesNeeded: 0\n");
  EXPECT_EQ(result.status, 255);
}

double ProcUptime() {
  std::ifstream file("/proc/uptime");
  double seconds = -1;
  file >> seconds;
  return seconds;
}

// Takes the numbers in the order of the format used below, years first, and counts a year as 365
// days: "0 1 2 3 4" gives 93784. Fields that are not there stay 0.
long long SecondsOf(const std::string& format_output) {
  long long days = 0, hours = 0, minutes = 0, seconds = 0, years = 0;
  std::sscanf(format_output.c_str(), "%lld %lld %lld %lld %lld", &years, &days, &hours, &minutes,
              &seconds);
  return (((years * 365 + days) * 24 + hours) * 60 + minutes) * 60 + seconds;
}

TEST(BootSearch, ThisComputerReportsItsRealUpTime) {
  char host[256] = {};
  // One byte less than the room keeps the final NUL, as gethostname need not end a name it cuts
  // short.
  gethostname(host, sizeof host - 1);
  std::string upper_host = host;
  for (char& ch : upper_host) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

  // No name, the loopback names and the machine's own name must all lead to the same up time;
  // upper case shows that the host name is matched in any case.
  const std::vector<std::vector<std::string>> names = {
      {}, {"/s", "localhost"}, {"/s", "127.0.0.1"}, {"/s", "::1"}, {"/s", upper_host}};
  for (const auto& arguments : names) {
    UptimeRun run;
    run.fixed_clock = false;
    std::vector<std::string> with_format = {"/f", "%Y %D %H %M %S"};
    with_format.insert(with_format.end(), arguments.begin(), arguments.end());
    // The up time is taken before and after the run, so the reported value must lie between the
    // two, however long the run takes. One second of slack on both sides allows for clocks cut to
    // whole seconds.
    const double before = ProcUptime();
    const ProgramResult result = RunUptime(run, with_format);
    const double after = ProcUptime();
    ASSERT_EQ(result.status, 0) << result.out;
    const long long reported = SecondsOf(result.out);
    EXPECT_GE(reported, std::floor(before) - 1) << result.out;
    EXPECT_LE(reported, std::ceil(after) + 1) << result.out;
  }
}

}  // namespace
