// A second reading of the Windows 7 log: the records our read call hands
// out against what libevtx's evtxexport prints of the same file, field by
// field. Its text form gives the numbers, written times, levels, names,
// identifiers, users and strings; its XML form the creation times, the
// qualifiers of the identifiers, the tasks (categories) and which text is
// binary data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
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

constexpr const char* kEvtxExport = "/usr/bin/evtxexport";

std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  const std::size_t begin = text.find(before);
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find(after, begin + before.size());
  return end == std::string::npos ? std::string() : text.substr(begin + before.size(), end - begin - before.size());
}

unsigned Seconds(const std::string& text, const char* format) {
  std::tm calendar{};
  if (strptime(text.c_str(), format, &calendar) == nullptr) return 0xDEADBEEF;
  return static_cast<unsigned>(timegm(&calendar));
}

// The platform's event type for a level, as evtxexport names the level:
// "Information (4)".
unsigned TypeOfLevel(const std::string& text) {
  const unsigned level = static_cast<unsigned>(std::strtoul(text.c_str() + text.rfind('(') + 1, nullptr, 10));
  return level == 1 || level == 2 ? 1u : level == 3 ? 2u : 4u;
}

bool ReadWithLibevtx(const std::string& path, std::vector<Record>* records) {
  const ProgramResult text = RunProgram(kEvtxExport, {path}, {{"LANG", "C.UTF-8"}});
  const ProgramResult xml = RunProgram(kEvtxExport, {"-f", "xml", path}, {{"LANG", "C.UTF-8"}});
  if (text.status != 0 || xml.status != 0) return false;
  std::istringstream lines(text.out);
  bool in_string = false;
  // A string of several lines goes on in the lines after its key; the
  // blank line after a record is not part of it.
  const auto end_string = [&] {
    std::string* last = in_string ? &records->back().strings.back() : nullptr;
    if (last != nullptr && !last->empty() && last->back() == '\n') last->pop_back();
    in_string = false;
  };
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find("\t: ");
    if (colon == std::string::npos) {
      if (in_string) records->back().strings.back() += "\n" + AnsiOf(line);
      continue;
    }
    end_string();
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    const std::string value = line.substr(colon + 3);
    if (key == "Event number") {
      records->emplace_back();
      records->back().number = static_cast<unsigned>(std::stoul(value));
    }
    if (records->empty()) continue;
    Record& r = records->back();
    if (key == "Written time") r.time_written = Seconds(value, "%b %d, %Y %H:%M:%S");
    if (key == "Event level") r.type = TypeOfLevel(value);
    if (key == "User security identifier") r.user = value;
    if (key == "Computer name") r.computer = AnsiOf(value);
    if (key == "Source name") r.source = AnsiOf(value);
    if (key == "Event identifier") r.event_id = static_cast<unsigned>(std::stoul(value, nullptr, 16));
    if (key.rfind("String: ", 0) == 0) {
      r.strings.push_back(AnsiOf(value));
      in_string = true;
    }
  }
  end_string();
  std::map<unsigned, std::string> events;
  for (std::size_t at = xml.out.find("<Event "); at != std::string::npos;) {
    const std::size_t next = xml.out.find("<Event ", at + 1);
    const std::string event = xml.out.substr(at, next == std::string::npos ? std::string::npos : next - at);
    events[static_cast<unsigned>(std::stoul(Between(event, "<EventRecordID>", "<")))] = event;
    at = next;
  }
  for (Record& r : *records) {
    const std::string& event = events[r.number];
    r.time_generated = Seconds(Between(event, "<TimeCreated SystemTime=\"", "\""), "%Y-%m-%dT%H:%M:%S");
    const std::string qualifiers = Between(event, "<EventID Qualifiers=\"", "\"");
    if (!qualifiers.empty()) r.event_id |= static_cast<unsigned>(std::stoul(qualifiers)) << 16;
    r.category = static_cast<unsigned>(std::stoul("0" + Between(event, "<Task>", "<")));
  }
  return !records->empty();
}

bool ReadWithOurs(const std::string& computer, std::vector<Record>* records) {
  return ReadEveryRecord(computer, true, records);
}

TEST(EvtxOracle, TheWindows7LogReadsAlikeFieldByField) {
  if (!std::filesystem::exists(kEvtxExport)) {
    if (UnderCi()) FAIL() << kEvtxExport << " is missing (Debian package libevtx-utils)";
    GTEST_SKIP() << kEvtxExport << " is missing (Debian package libevtx-utils)";
  }
  SavedLogDir logs;
  std::filesystem::copy_file(SAMPLE_EVTX, logs.path() + "/W7.evtx");
  setenv("EVENTLOG_DIR", logs.path().c_str(), 1);
  std::vector<Record> ours, theirs;
  EXPECT_TRUE(ReadWithOurs("W7", &ours));
  unsetenv("EVENTLOG_DIR");
  ASSERT_TRUE(ReadWithLibevtx(SAMPLE_EVTX, &theirs));
  ASSERT_EQ(ours.size(), 1601u);
  ASSERT_EQ(ours.size(), theirs.size());
  std::size_t users = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i], theirs[i]) << "record " << i;
    users += !ours[i].user.empty();
  }
  EXPECT_EQ(users, 249u);
}

}  // namespace
