#include "read_records.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "utf.h"

namespace {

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

ReadRecord Decode(const unsigned char* record, bool with_user_and_data) {
  EVENTLOGRECORD head;
  std::memcpy(&head, record, sizeof head);
  const char* bytes = reinterpret_cast<const char*>(record);
  ReadRecord r;
  r.number = head.RecordNumber;
  r.time_generated = head.TimeGenerated;
  r.time_written = head.TimeWritten;
  r.event_id = head.EventID;
  r.type = head.EventType;
  r.category = head.EventCategory;
  r.source = bytes + sizeof head;
  r.computer = bytes + sizeof head + r.source.size() + 1;
  const char* text = bytes + head.StringOffset;
  for (int i = 0; i < head.NumStrings; ++i) {
    r.strings.emplace_back(text);
    text += r.strings.back().size() + 1;
  }
  if (!with_user_and_data) return r;
  if (head.UserSidLength != 0) r.user = SidText(record + head.UserSidOffset, head.UserSidLength);
  if (head.DataLength != 0) {
    std::string hex;
    char digits[3];
    for (DWORD i = 0; i < head.DataLength; ++i) {
      std::snprintf(digits, sizeof digits, "%02X", record[head.DataOffset + i]);
      hex += digits;
    }
    r.strings.push_back(hex);
  }
  return r;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ReadRecord& r) {
  out << "#" << r.number << " " << r.time_generated << "/" << r.time_written << " id " << std::hex << r.event_id
      << std::dec << " type " << r.type << " cat " << r.category << " [" << r.source << "] [" << r.computer << "] ["
      << r.user << "]";
  for (const std::string& s : r.strings) out << " [" << s << "]";
  return out;
}

bool operator==(const ReadRecord& a, const ReadRecord& b) {
  return a.number == b.number && a.time_generated == b.time_generated && a.time_written == b.time_written &&
         a.event_id == b.event_id && a.type == b.type && a.category == b.category && a.source == b.source &&
         a.computer == b.computer && a.user == b.user && a.strings == b.strings;
}

std::string AnsiOf(const std::string& utf8) {
  std::string joined;
  const std::u16string units = Utf8ToUtf16(utf8);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                      units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    joined.push_back(static_cast<char>(Utf16UnitToAnsi(units[i])));
    if (pair) ++i;
  }
  return joined;
}

bool ReadEveryRecord(const std::string& server, bool with_user_and_data, std::vector<ReadRecord>* records) {
  HANDLE log = OpenEventLogA(server.c_str(), "System");
  if (log == nullptr) return false;
  std::vector<unsigned char> buffer(0x7FFFF);
  DWORD bytes_read = 0, needed = 0;
  while (ReadEventLogA(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &bytes_read, &needed)) {
    for (DWORD at = 0; at < bytes_read;) {
      records->push_back(Decode(buffer.data() + at, with_user_and_data));
      DWORD length = 0;
      std::memcpy(&length, buffer.data() + at, sizeof length);
      at += length;
    }
  }
  const bool whole = GetLastError() == ERROR_HANDLE_EOF;
  CloseEventLog(log);
  return whole;
}
