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
#include "utf.h"

namespace {

constexpr const char* kEvtxExport = "/usr/bin/evtxexport";

struct Record {
  unsigned number = 0;
  unsigned time_generated = 0;
  unsigned time_written = 0;
  unsigned event_id = 0;
  unsigned type = 0;
  unsigned category = 0;
  std::string source, computer, user;
  std::vector<std::string> strings;  // Windows-1252, the binary data last in hexadecimal
};

std::ostream& operator<<(std::ostream& out, const Record& r) {
  out << "#" << r.number << " " << r.time_generated << "/" << r.time_written << " id " << std::hex << r.event_id
      << std::dec << " type " << r.type << " cat " << r.category << " [" << r.source << "] [" << r.computer << "] [" << r.user << "]";
  for (const std::string& s : r.strings) out << " [" << s << "]";
  return out;
}

bool operator==(const Record& a, const Record& b) {
  return a.number == b.number && a.time_generated == b.time_generated && a.time_written == b.time_written &&
         a.event_id == b.event_id && a.type == b.type && a.category == b.category && a.source == b.source && a.computer == b.computer &&
         a.user == b.user && a.strings == b.strings;
}

std::string Ansi(const std::string& utf8) {
  std::string out;
  for (char16_t unit : Utf8ToUtf16(utf8)) out.push_back(static_cast<char>(Utf16UnitToAnsi(unit)));
  return out;
}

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
      if (in_string) records->back().strings.back() += "\n" + Ansi(line);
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
    if (key == "Computer name") r.computer = Ansi(value);
    if (key == "Source name") r.source = Ansi(value);
    if (key == "Event identifier") r.event_id = static_cast<unsigned>(std::stoul(value, nullptr, 16));
    if (key.rfind("String: ", 0) == 0) {
      r.strings.push_back(Ansi(value));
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

// "S-1-5-18" from the binary form a record carries.
std::string SidText(const unsigned char* sid, DWORD length) {
  if (length < 8) return "?";
  unsigned long long authority = 0;
  for (int i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
  std::string text = "S-" + std::to_string(sid[0]) + "-" + std::to_string(authority);
  for (DWORD at = 8; at + 4 <= length; at += 4) {
    std::uint32_t part = 0;
    std::memcpy(&part, sid + at, 4);
    text += "-" + std::to_string(part);
  }
  return text;
}

bool ReadWithOurs(const std::string& computer, std::vector<Record>* records) {
  HANDLE log = OpenEventLogA(computer.c_str(), "System");
  if (log == nullptr) return false;
  std::vector<unsigned char> buffer(0x10000);
  DWORD bytes_read = 0, needed = 0;
  while (ReadEventLogA(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &bytes_read, &needed)) {
    for (DWORD at = 0; at < bytes_read;) {
      EVENTLOGRECORD head;
      std::memcpy(&head, buffer.data() + at, sizeof head);
      const unsigned char* record = buffer.data() + at;
      const char* bytes = reinterpret_cast<const char*>(record);
      Record r;
      r.number = head.RecordNumber;
      r.time_generated = head.TimeGenerated;
      r.time_written = head.TimeWritten;
      r.event_id = head.EventID;
      r.type = head.EventType;
      r.category = head.EventCategory;
      r.source = bytes + sizeof head;
      r.computer = bytes + sizeof head + r.source.size() + 1;
      if (head.UserSidLength != 0) r.user = SidText(record + head.UserSidOffset, head.UserSidLength);
      const char* text = bytes + head.StringOffset;
      for (int i = 0; i < head.NumStrings; ++i) {
        r.strings.emplace_back(text);
        text += r.strings.back().size() + 1;
      }
      if (head.DataLength != 0) {
        std::string hex;
        char digits[3];
        for (DWORD i = 0; i < head.DataLength; ++i) {
          std::snprintf(digits, sizeof digits, "%02X", record[head.DataOffset + i]);
          hex += digits;
        }
        r.strings.push_back(hex);
      }
      records->push_back(r);
      at += head.Length;
    }
  }
  const bool whole = GetLastError() == ERROR_HANDLE_EOF;
  CloseEventLog(log);
  return whole;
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
