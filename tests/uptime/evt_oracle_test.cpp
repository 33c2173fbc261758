// A second reading of the same saved logs: the records our reader hands out
// against those that libevt's evtexport prints, field by field, for fixture
// logs (wrapped ones too) and for the valid logs of the fuzz seeds.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "run_program.h"
#include "saved_log_dir.h"
#include "under_ci.h"
#include "read_records.h"

namespace {

using Record = ReadRecord;

constexpr const char* kEvtExport = "/usr/bin/evtexport";

// "Jan 01, 1970 00:16:40 UTC" or "Not set (0)" as seconds since 1970.
unsigned ParseTime(const std::string& text) {
  if (text.rfind("Not set", 0) == 0) return 0;
  std::tm calendar{};
  if (strptime(text.c_str(), "%b %d, %Y %H:%M:%S", &calendar) == nullptr) return 0xDEADBEEF;
  return static_cast<unsigned>(timegm(&calendar));
}

// The number in parentheses at the end of "Information event (4)".
unsigned LastNumber(const std::string& text) {
  const std::size_t open = text.rfind('(');
  return open == std::string::npos
             ? 0xDEADBEEF
             : static_cast<unsigned>(std::strtoul(text.c_str() + open + 1, nullptr, 0));
}

// evtexport's records, by number; false when it could not read the file.
// Its "recovered" records count too: libevt 20200926 does not follow the
// ring past a record that ends exactly at the end of the file, and hands
// the records after the wrap out only as recovered ones.
bool ReadWithLibevt(const std::string& path, std::vector<Record>* records) {
  const ProgramResult result = RunProgram(kEvtExport, {"-m", "all", path}, {{"LANG", "C.UTF-8"}});
  if (result.status != 0) return false;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // "Key<tabs>: value"; a key may hold ": " itself ("String: 1").
    const std::size_t colon = line.find("\t: ");
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    const std::string value = line.substr(colon + 3);
    if (key == "Event number") {
      records->emplace_back();
      records->back().number = static_cast<unsigned>(std::stoul(value));
    }
    if (records->empty()) continue;
    Record& r = records->back();
    if (key == "Creation time") r.time_generated = ParseTime(value);
    if (key == "Written time") r.time_written = ParseTime(value);
    if (key == "Event type") r.type = LastNumber(value);
    if (key == "Computer name") r.computer = AnsiOf(value);
    if (key == "Source name") r.source = AnsiOf(value);
    if (key == "Event category") r.category = static_cast<unsigned>(std::stoul(value));
    if (key == "Event identifier")
      r.event_id = static_cast<unsigned>(std::stoul(value, nullptr, 16));
    if (key.rfind("String: ", 0) == 0) r.strings.push_back(AnsiOf(value));
  }
  std::stable_sort(records->begin(), records->end(),
                   [](const Record& a, const Record& b) { return a.number < b.number; });
  return true;
}

// Ours, oldest first; false when the log does not open or a read fails
// before its end.
bool ReadWithOurs(const std::string& computer, std::vector<Record>* records) {
  return ReadEveryRecord("\\\\" + computer, false, records);
}

class EvtOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kEvtExport)) {
      if (UnderCi()) FAIL() << kEvtExport << " is missing (Debian package libevt-utils)";
      GTEST_SKIP() << kEvtExport << " is missing (Debian package libevt-utils)";
    }
    setenv("EVENTLOG_DIR", logs_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("EVENTLOG_DIR"); }

  // Both readers on one log in the folder; returns the record count.
  std::size_t Compare(const std::string& computer) {
    std::vector<Record> ours, theirs;
    EXPECT_TRUE(ReadWithOurs(computer, &ours)) << computer;
    EXPECT_TRUE(ReadWithLibevt(logs_.path() + "/" + computer + ".evt", &theirs)) << computer;
    EXPECT_EQ(ours.size(), theirs.size()) << computer;
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
      EXPECT_EQ(ours[i], theirs[i]) << computer << ", record " << i;
    }
    return ours.size();
  }

  SavedLogDir logs_;
};

TEST_F(EvtOracle, FixtureLogsReadAlikeStraightAndWrapped) {
  std::string many;
  for (int i = 1; i <= 60; ++i) {
    many += std::to_string(1000 + i) + " " + std::to_string(1700000000 + 60 * i) + " " +
            (i % 3 == 0 ? "warning" : "info") + " " + std::to_string(6000 + i % 10) + " Src" +
            std::to_string(i % 7) + (i % 5 == 0 ? " 300" : "") + "\n";
  }
  const struct {
    const char* name;
    std::string lines;
  } logs[] = {
      {"BOOTS",
       "1 1000 info 6005 EventLog\n2 2000 warning 6009 EventLog 200\n3 3000 error 0xC0001779 "
       "Srv\n"},
      {"TYPES",
       "7 0 audit-success 1 A\n8 2147483647 audit-failure 2 B\n9 1 32 3 Ereignisprotokoll\n"},
      {"BIG", "1 5000 info 6009 EventLog\n2 6000 info 7000 Big 2000\n3 7000 info 7001 Srv\n"},
      {"MANY", many},
      {"EMPTY", ""},
  };
  std::size_t records = 0;
  for (const auto& log : logs) {
    for (bool wrapped : {false, true}) {
      const std::string name = std::string(log.name) + (wrapped ? "_WRAPPED" : "");
      logs_.Add(name, log.lines, wrapped);
      records += Compare(name);
    }
  }
  EXPECT_EQ(records, 2u * (3 + 3 + 3 + 60));
}

// A System log copied off a running Windows XP computer: its header stale
// and dirty, 25 records past the header's end offset. evtexport hands out
// leftovers of records the ring overwrote too (as recovered ones, older
// than its oldest, or copies of numbers it holds), and ends a string at
// its first line end: the records of the log's own numbers are compared,
// their strings up to a line end.
TEST_F(EvtOracle, ALogCopiedWhileItRanReadsAlike) {
  const std::string path = logs_.path() + "/DIRTY.evt";
  std::filesystem::copy_file(std::string(PROJECT_DIR) + "/tests/data/dirty-sysevent-xp.evt", path);
  std::vector<Record> ours, all, theirs;
  ASSERT_TRUE(ReadWithOurs("DIRTY", &ours));
  ASSERT_TRUE(ReadWithLibevt(path, &all));
  for (const Record& r : all) {
    if (r.number >= 1392 && r.number <= 7454 &&
        (theirs.empty() || theirs.back().number != r.number))
      theirs.push_back(r);
  }
  const auto first_lines = [](Record r) {
    for (std::string& text : r.strings) text = text.substr(0, text.find_first_of("\r\n"));
    return r;
  };
  ASSERT_EQ(ours.size(), 6063u);
  ASSERT_EQ(theirs.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(first_lines(ours[i]), first_lines(theirs[i])) << "record " << i;
}

// The committed seeds, and a grown corpus too when SAVED_LOG_CORPUS names
// its folder (build-fuzz/corpus/saved_log after a fuzz run).
TEST_F(EvtOracle, TheValidFuzzSeedsReadAlike) {
  std::vector<std::string> folders = {SAVED_LOG_SEEDS};
  if (const char* grown = std::getenv("SAVED_LOG_CORPUS")) folders.push_back(grown);
  std::size_t files = 0, valid = 0;
  for (const std::string& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = "F" + std::to_string(++files);
      std::filesystem::copy_file(entry.path(), logs_.path() + "/" + name + ".evt");
      std::vector<Record> probe;
      if (!ReadWithOurs(name, &probe)) continue;  // damaged: not a valid log
      Compare(name);
      ++valid;
    }
  }
  EXPECT_GE(valid, 5u);
}

}  // namespace
