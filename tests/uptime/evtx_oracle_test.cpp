// A second and a third reading of real and crafted logs: the records our
// read call hands out against what two other readers print of the same
// file, field by field. evtxexport (libevtx-utils): its text form gives
// the numbers, written times, levels, names, identifiers, users and
// strings; its XML form the creation times, the qualifiers of the
// identifiers, the tasks (categories) and which text is binary data.
// python-evtx (python3-evtx), through evtx_python_oracle.py, gives all of
// them in one line per record.
#include <algorithm>
#include <cctype>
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

#include "evtx_builder.h"
#include "run_program.h"
#include "saved_log_dir.h"
#include "under_ci.h"
#include "read_records.h"

namespace {

using Record = ReadRecord;

constexpr const char* kEvtxExport = "/usr/bin/evtxexport";
constexpr const char* kPython = "/usr/bin/python3";
constexpr unsigned kUnheld = 0xFFFFFFFF;  // a time written before 1970 or after 2106

std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  const std::size_t begin = text.find(before);
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find(after, begin + before.size());
  return end == std::string::npos ? std::string()
                                  : text.substr(begin + before.size(), end - begin - before.size());
}

unsigned Seconds(const std::string& text, const char* format) {
  std::tm calendar{};
  if (strptime(text.c_str(), format, &calendar) == nullptr) return 0xDEADBEEF;
  return static_cast<unsigned>(timegm(&calendar));
}

// The platform's event type for a level, as evtxexport names the level:
// "Information (4)".
unsigned TypeOfLevel(const std::string& text) {
  const unsigned level =
      static_cast<unsigned>(std::strtoul(text.c_str() + text.rfind('(') + 1, nullptr, 10));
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
    if (key == "Written time") {
      const std::size_t year = value.find(", ");
      const bool held = year != std::string::npos && value.compare(year + 2, 4, "1970") >= 0 &&
                        value.compare(year + 2, 4, "2106") <= 0;
      r.time_written = held ? Seconds(value, "%b %d, %Y %H:%M:%S") : kUnheld;
    }
    if (key == "Event level") r.type = TypeOfLevel(value);
    if (key == "User security identifier") r.user = value;
    if (key == "Computer name") r.computer = AnsiOf(value);
    if (key == "Source name") r.source = AnsiOf(value);
    if (key == "Event identifier")
      r.event_id = static_cast<unsigned>(std::stoul(value, nullptr, 16));
    if (key.rfind("String: ", 0) == 0) {
      r.strings.push_back(AnsiOf(value));
      in_string = true;
    }
  }
  end_string();
  std::map<unsigned, std::string> events;
  for (std::size_t at = xml.out.find("<Event "); at != std::string::npos;) {
    const std::size_t next = xml.out.find("<Event ", at + 1);
    const std::string event =
        xml.out.substr(at, next == std::string::npos ? std::string::npos : next - at);
    events[static_cast<unsigned>(std::stoul(Between(event, "<EventRecordID>", "<")))] = event;
    at = next;
  }
  for (Record& r : *records) {
    const std::string& event = events[r.number];
    r.time_generated =
        Seconds(Between(event, "<TimeCreated SystemTime=\"", "\""), "%Y-%m-%dT%H:%M:%S");
    // A time written that a record cannot hold is handed out as the
    // creation time (an exported log's newest record has 0).
    if (r.time_written == kUnheld) r.time_written = r.time_generated;
    const std::string qualifiers = Between(event, "<EventID Qualifiers=\"", "\"");
    if (!qualifiers.empty()) r.event_id |= static_cast<unsigned>(std::stoul(qualifiers)) << 16;
    r.category = static_cast<unsigned>(std::stoul("0" + Between(event, "<Task>", "<")));
  }
  return !records->empty();
}

bool ReadWithOurs(const std::string& computer, std::vector<Record>* records) {
  return ReadEveryRecord(computer, true, records);
}

// The fields of a line of evtx_python_oracle.py.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      fields.emplace_back();
    } else if (line[i] == '\\' && i + 1 < line.size() &&
               std::strchr("trn\\", line[i + 1]) != nullptr) {
      fields.back() += line[i + 1] == 't'   ? '\t'
                       : line[i + 1] == 'r' ? '\r'
                       : line[i + 1] == 'n' ? '\n'
                                            : '\\';
      ++i;
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

// Our record's fields as that script gives them: no empty strings, times
// in whole seconds, GUIDs in capitals.
std::vector<std::string> FieldsOf(const Record& r) {
  std::vector<std::string> fields = {std::to_string(r.number),
                                     std::to_string(r.time_generated),
                                     std::to_string(r.time_written),
                                     std::to_string(r.event_id),
                                     std::to_string(r.type),
                                     std::to_string(r.category),
                                     r.source,
                                     r.computer,
                                     r.user};
  for (const std::string& s : r.strings) {
    if (s.empty()) continue;
    // As the script's: a string that is a time, in the XML's form or with a
    // space (Sysmon's UtcTime).
    const bool time =
        s.size() >= 19 && s[4] == '-' && (s[10] == 'T' || s[10] == ' ') && s[13] == ':';
    const bool guid = s.size() == 38 && s.front() == '{' && s.back() == '}';
    std::string normal = time ? s.substr(0, 10) + " " + s.substr(11, 8) : s;
    if (guid) {
      for (char& c : normal) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    fields.push_back(normal);
  }
  return fields;
}

// Hexadecimal digits as the base64 text of their bytes; empty for other text.
std::string Base64OfHex(const std::string& hex) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return {};
  std::vector<unsigned> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned group = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    for (std::size_t k = 0; k < 4; ++k)
      text += i + k <= bytes.size() ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return text;
}

// python-evtx shows binary values in base64, and an array of strings as
// one text of <string> elements whose items it does not always read as
// the other readers do: such a record's strings are left to evtxexport.
void ExpectAlikeAsPython(const Record& ours, const std::string& line, const std::string& what) {
  std::vector<std::string> mine = FieldsOf(ours);
  // Its XML parser makes every line end one LF.
  for (std::size_t i = 9; i < mine.size(); ++i) {
    std::string& text = mine[i];
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at)) {
      if (at + 1 < text.size() && text[at + 1] == '\n') {
        text.erase(at, 1);
      } else {
        text[at] = '\n';
      }
    }
  }
  const std::vector<std::string> theirs = Fields(line);
  ASSERT_GE(theirs.size(), 9u) << what << ": " << line;
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(mine[i], theirs[i]) << what << ": field " << i;
  for (std::size_t i = 9; i < theirs.size(); ++i) {
    if (theirs[i].rfind("<string>", 0) == 0) return;
  }
  ASSERT_EQ(mine.size(), theirs.size()) << what << ": " << ours << "\n" << line;
  for (std::size_t i = 9; i < mine.size(); ++i) {
    if (mine[i] != theirs[i]) {
      EXPECT_EQ(Base64OfHex(mine[i]), theirs[i]) << what << ": string " << i - 9;
    }
  }
}

bool ReadWithPython(const std::string& path, std::vector<std::string>* lines) {
  const ProgramResult result = RunProgram(kPython, {PYTHON_ORACLE, path}, {{"LANG", "C.UTF-8"}});
  if (result.status != 0) return false;
  std::istringstream in(result.out);
  for (std::string line; std::getline(in, line);) lines->push_back(AnsiOf(line));
  return !lines->empty();
}

bool HasOracles() {
  for (const char* tool : {kEvtxExport, kPython}) {
    if (std::filesystem::exists(tool)) continue;
    if (UnderCi()) {
      ADD_FAILURE() << tool << " is missing (Debian packages libevtx-utils, python3-evtx)";
    }
    return false;
  }
  if (RunProgram(kPython, {"-c", "import Evtx.Evtx"}, {}).status == 0) return true;
  if (UnderCi()) ADD_FAILURE() << "python-evtx is missing (Debian package python3-evtx)";
  return false;
}

// Reads the log at path through the read call and through both oracles
// and compares every record; returns how many there were. With records
// lost (`lost`, the first of them), the read from the oldest fails there
// and the records before are compared.
std::size_t ExpectAlike(const std::string& path, const std::string& what, unsigned lost = 0) {
  SavedLogDir logs;
  std::filesystem::copy_file(path, logs.path() + "/ORACLE.evtx");
  setenv("EVENTLOG_DIR", logs.path().c_str(), 1);
  std::vector<Record> ours, theirs;
  EXPECT_EQ(ReadWithOurs("ORACLE", &ours), lost == 0) << what;
  if (lost != 0) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << what;
    EXPECT_EQ(ours.empty() ? 0 : ours.back().number + 1, lost) << what;
  }
  unsetenv("EVENTLOG_DIR");
  std::vector<std::string> python;
  EXPECT_TRUE(ReadWithLibevtx(path, &theirs)) << what;
  EXPECT_TRUE(ReadWithPython(path, &python)) << what;
  // The oracles list a wrapped log in the file's order.
  const auto by_number = [](const Record& a, const Record& b) { return a.number < b.number; };
  std::sort(theirs.begin(), theirs.end(), by_number);
  std::sort(python.begin(), python.end(), [](const std::string& a, const std::string& b) {
    return std::stoul(a) < std::stoul(b);
  });
  if (lost != 0) {
    // The oracles hand out what they find past the loss too.
    EXPECT_GT(theirs.size(), ours.size()) << what;
    EXPECT_GT(python.size(), ours.size()) << what;
    theirs.resize(std::min(theirs.size(), ours.size()));
    python.resize(std::min(python.size(), ours.size()));
  }
  EXPECT_EQ(ours.size(), theirs.size()) << what;
  EXPECT_EQ(ours.size(), python.size()) << what;
  // evtxexport's text form ends a string at a line end: one that ends
  // the string is not told from the line's.
  const auto trimmed = [](Record r) {
    for (std::string& text : r.strings) {
      if (!text.empty() && text.back() == '\n') text.pop_back();
    }
    return r;
  };
  for (std::size_t i = 0; i < ours.size() && i < theirs.size() && i < python.size(); ++i) {
    EXPECT_EQ(trimmed(ours[i]), trimmed(theirs[i]))
        << what << ": record " << i << " against evtxexport";
    ExpectAlikeAsPython(ours[i], python[i],
                        what + ": record " + std::to_string(i) + " against python-evtx");
  }
  return ours.size();
}

TEST(EvtxOracle, TheWindows7LogReadsAlikeFieldByField) {
  if (!HasOracles())
    GTEST_SKIP() << "the oracles are missing (Debian packages libevtx-utils, python3-evtx)";
  SavedLogDir logs;
  std::filesystem::copy_file(SAMPLE_EVTX, logs.path() + "/W7.evtx");
  setenv("EVENTLOG_DIR", logs.path().c_str(), 1);
  std::vector<Record> ours;
  EXPECT_TRUE(ReadWithOurs("W7", &ours));
  unsetenv("EVENTLOG_DIR");
  std::size_t users = 0;
  for (const Record& r : ours) users += !r.user.empty();
  EXPECT_EQ(users, 249u);
  EXPECT_EQ(ours.size(), 1601u);
}

// Every real log of the checkout's tests/data, and only those: the same
// input on every machine. The shadow copy has lost records 1156 to 1417;
// neither oracle reads the forwarded event written without a template (its
// own test checks it).
TEST(EvtxOracle, EveryRealLogReadsAlike) {
  if (!HasOracles())
    GTEST_SKIP() << "the oracles are missing (Debian packages libevtx-utils, python3-evtx)";
  const std::map<std::string, unsigned> lost = {{"shadow-copy-system.evtx", 1156}};
  std::size_t logs = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(PROJECT_DIR) / "tests" / "data")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".evtx" || name == "forwarded-without-template.evtx") continue;
    const auto loss = lost.find(name);
    EXPECT_GT(ExpectAlike(entry.path().string(), entry.path().string(),
                          loss == lost.end() ? 0 : loss->second),
              0u);
    ++logs;
  }
  EXPECT_GE(logs, 3u);
}

// The Windows 7 log as the Event Viewer exports it: each record's time
// written the next one's creation time, the newest's 0.
TEST(EvtxOracle, AnExportedLogReadsAlike) {
  if (!HasOracles())
    GTEST_SKIP() << "the oracles are missing (Debian packages libevtx-utils, python3-evtx)";
  SavedLogDir logs;
  std::filesystem::copy_file(SAMPLE_EVTX, logs.path() + "/W7.evtx");
  setenv("EVENTLOG_DIR", logs.path().c_str(), 1);
  std::vector<Record> original;
  EXPECT_TRUE(ReadWithOurs("W7", &original));
  unsetenv("EVENTLOG_DIR");
  std::map<std::uint64_t, std::uint64_t> created;
  for (const Record& r : original) created[r.number] = FiletimeOf(r.time_generated);
  const std::vector<unsigned char> exported = AsExported(ReadLogFile(SAMPLE_EVTX), created);
  const std::string path = logs.path() + "/exported.evtx";
  WriteCraftedLog(path, exported);
  EXPECT_EQ(ExpectAlike(path, "exported"), 1601u);
}

// Crafted logs: a wrapped ring, a dirty header, each value type in user
// data, templates that later events use again.
TEST(EvtxOracle, CraftedLogsReadAlike) {
  if (!HasOracles())
    GTEST_SKIP() << "the oracles are missing (Debian packages libevtx-utils, python3-evtx)";
  const auto event = [](std::int64_t seconds, std::uint16_t id) {
    EvtxEvent e;
    e.written = e.created = FiletimeOf(seconds);
    e.event_id = id;
    e.strings = {"first", "zweite \xC3\xA4", "third & <fourth>"};
    e.sid = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0,    0, 1, 0,
             0, 0, 2, 0, 0, 0, 3, 0, 0,  0, 0xE9, 3, 0, 0};
    return e;
  };
  std::vector<std::vector<unsigned char>> chunks;
  for (std::uint64_t c = 0; c < 3; ++c) {
    std::vector<EvtxEvent> events;
    for (std::uint16_t i = 0; i < 20; ++i)
      events.push_back(event(1333739528 + i, static_cast<std::uint16_t>(7000 + i)));
    events[3].binary = {0xDC, 0x07, 0, 1};
    events[4].source_name = "Source";
    events[5].qualifiers = 0;
    events[6].user_data = {{0x08, {1, 0, 0, 0}},
                           {0x01, {'x', 0, 'y', 0}},
                           {0x13, {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
                           {0x04, {7}},
                           {0x0A, {1, 2, 3, 4, 5, 6, 7, 8}}};
    chunks.push_back(EvtxChunk(100 + 20 * c, events));
  }
  const struct {
    std::vector<unsigned char> log;
    const char* what;
  } logs[] = {
      {EvtxFile(chunks, 0, 2, 3), "three chunks"},
      {EvtxFile({chunks[1], chunks[2], chunks[0]}, 2, 1, 3), "wrapped"},
      {EvtxFile(chunks, 0, 1, 2, 1), "dirty"},
  };
  SavedLogDir dir;
  for (const auto& l : logs) {
    const std::string path = dir.path() + "/crafted.evtx";
    WriteCraftedLog(path, l.log);
    EXPECT_EQ(ExpectAlike(path, l.what), 60u) << l.what;
  }
}

}  // namespace
