/*
 * Turns the records of a System log into plain structs, and UTF-8 text into Windows-1252, for
 * tests to compare. ReadEveryRecord opens the log, fills a buffer again and again until a read
 * fails, and has Decode unpack each record in it, with SidText spelling out the user. AnsiOf
 * stands apart and shares no state with the reading. Equality and printing cover the same fields,
 * so whatever makes two records differ also shows in the printed text.
 */
#include "read_records.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <windows.h>

namespace {

// "S-1-5-18" from the binary form a record carries.
std::string SidText(const unsigned char* sid, DWORD length) {
  // The fixed part of a SID takes 8 bytes; anything shorter has no complete authority to print.
  if (length < 8) return "?";
  unsigned long long authority = 0;
  // The authority is stored big-endian, unlike the parts after it, so it is built up byte by byte.
  for (int i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
  std::string text = "S-" + std::to_string(sid[0]) + "-" + std::to_string(authority);
  // The length decides how many parts are printed, not the count in byte 1. The 12 bytes 01 01 00
  // 00 00 00 00 05 12 00 00 00 leave room for one part, 0x12, and give "S-1-5-18".
  for (DWORD at = 8; at + 4 <= length; at += 4) {
    std::uint32_t part = 0;
    std::memcpy(&part, sid + at, 4);
    text += "-" + std::to_string(part);
  }
  return text;
}

ReadRecord Decode(const unsigned char* record, bool with_user_and_data) {
  EVENTLOGRECORD head;
  // Copied out because a position in a byte buffer need not be aligned for the struct.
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
  // The two names have no offsets in the header: the source follows it directly, and the computer
  // starts after the source's NUL.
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
    // The data becomes one more string after the record's own, so the bytes 0A FF end the list as
    // "0AFF".
    r.strings.push_back(hex);
  }
  return r;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ReadRecord& r) {
  out << "#" << r.number << " " << r.time_generated << "/" << r.time_written << " id " << std::hex
      << r.event_id << std::dec << " type " << r.type << " cat " << r.category << " [" << r.source
      << "] [" << r.computer << "] [" << r.user << "]";
  for (const std::string& s : r.strings) out << " [" << s << "]";
  return out;
}

bool operator==(const ReadRecord& a, const ReadRecord& b) {
  return a.number == b.number && a.time_generated == b.time_generated &&
         a.time_written == b.time_written && a.event_id == b.event_id && a.type == b.type &&
         a.category == b.category && a.source == b.source && a.computer == b.computer &&
         a.user == b.user && a.strings == b.strings;
}

std::string AnsiOf(const std::string& utf8) {
  // Character by character through iconv, not through the reader's own
  // conversion. The platform's Windows-1252 has the five bytes that the
  // code page leaves unassigned (which iconv refuses) stand for the control
  // characters of their number.
  iconv_t to_utf32 = iconv_open("UTF-32LE", "UTF-8");
  iconv_t to_ansi = iconv_open("WINDOWS-1252", "UTF-32LE");
  std::string joined;
  if (to_utf32 == reinterpret_cast<iconv_t>(-1) || to_ansi == reinterpret_cast<iconv_t>(-1)) {
    joined = "(no iconv for Windows-1252)";
  }
  char* in = const_cast<char*>(utf8.data());
  // A failed iconv_open leaves its message in the result and nothing to convert, so the loop never
  // touches an invalid converter.
  std::size_t in_left = joined.empty() ? utf8.size() : 0;
  while (in_left > 0) {
    char code[4];
    char* code_end = code;
    std::size_t code_left = sizeof code;
    // One character at a time: iconv stops with E2BIG once it has one.
    const std::size_t done = iconv(to_utf32, &in, &in_left, &code_end, &code_left);
    if (code_end == code) {
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
        joined.push_back(
            '?');  // not UTF-8: the reader's replacement character, which the code page lacks
        // Skipping a single byte lets the conversion pick up again at the next one: "a\xFFb"
        // becomes "a?b".
        ++in;
        --in_left;
      }
      continue;
    }
    std::uint32_t character = 0;
    std::memcpy(&character, code, sizeof character);
    if (character == 0x81 || character == 0x8D || character == 0x8F || character == 0x90 ||
        character == 0x9D) {
      joined.push_back(static_cast<char>(character));
      continue;
    }
    char byte = '?';
    char* code_at = code;
    std::size_t code_size = sizeof code;
    char* byte_at = &byte;
    std::size_t byte_left = 1;
    if (iconv(to_ansi, &code_at, &code_size, &byte_at, &byte_left) == static_cast<std::size_t>(-1))
      byte = '?';
    joined.push_back(byte);
  }
  if (to_utf32 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_utf32);
  if (to_ansi != reinterpret_cast<iconv_t>(-1)) iconv_close(to_ansi);
  return joined;
}

bool ReadEveryRecord(const std::string& server, bool with_user_and_data,
                     std::vector<ReadRecord>* records) {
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
  // Taken before the log is closed, since closing may change the last error. Records read before a
  // failure stay in the caller's vector.
  const bool whole = GetLastError() == ERROR_HANDLE_EOF;
  CloseEventLog(log);
  return whole;
}
