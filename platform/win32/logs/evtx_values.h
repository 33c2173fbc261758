// The values of an event as the XML log keeps them (times, levels, security
// identifiers and binary data, in binary or in text): as text, as the
// event's XML shows them, and from that text (or at once) into what an
// event record of the classic read call holds.
#ifndef UPTIME_PLATFORM_LOGS_EVTX_VALUES_H
#define UPTIME_PLATFORM_LOGS_EVTX_VALUES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace evtx {

constexpr std::uint64_t kTicksPerSecond = 10000000;  // of a FILETIME
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600;

// Seconds since 1970 as a record holds them, where 32 bits hold them.
inline bool InRecordRange(std::int64_t seconds, std::uint32_t* out) {
  if (seconds < 0 || seconds > 0xFFFFFFFF) return false;
  *out = static_cast<std::uint32_t>(seconds);
  return true;
}

// A FILETIME (100 ns since 1601) as seconds since 1970, truncated. Returns
// false for a time before 1970 or past what 32 bits of seconds hold: a
// record cannot carry it, and any other number would be a made-up time.
// Inline: every record reads two, and the calls cost a record about 30
// instructions.
inline bool SecondsFromFiletime(std::uint64_t filetime, std::uint32_t* seconds) {
  return InRecordRange(static_cast<std::int64_t>(filetime / kTicksPerSecond) -
                           static_cast<std::int64_t>(kSecondsFrom1601To1970),
                       seconds);
}

// A SYSTEMTIME (year, month, day of week, day, hour, minute, second,
// millisecond; 16-bit each) as seconds since 1970, as SecondsFromFiletime;
// false too for a date or time that names none (April 31, 24:00, a
// millisecond past 999).
bool SecondsFromSystemTime(const unsigned char* systemtime, std::uint32_t* seconds);

// Whether a SYSTEMTIME's millisecond is one of a second's. Its text alone
// cannot tell: ".1000" reads as a fraction of a second like any other.
bool HoldsAMillisecond(const unsigned char* systemtime);

// "2012-04-06T19:12:08.0000000Z" as seconds since 1970, truncated. Returns
// false for text of another shape, for a date or time that names none,
// and for times as SecondsFromFiletime.
bool SecondsFromXmlTime(const std::string& text, std::uint32_t* seconds);

// The event type that the classic read call gives for a level: 1 and 2
// error, 3 warning, anything else information.
inline std::uint16_t EventTypeForLevel(std::uint8_t level) {
  switch (level) {
    case 1:
    case 2:
      return 0x0001;  // EVENTLOG_ERROR_TYPE
    case 3:
      return 0x0002;  // EVENTLOG_WARNING_TYPE
    default:
      return 0x0004;  // EVENTLOG_INFORMATION_TYPE
  }
}

// "S-1-5-18" in the binary form a record carries. Returns false for text
// that is not a security identifier.
bool SidFromText(const std::string& text, std::vector<unsigned char>* sid);

// Hexadecimal digits, two per byte. Returns false for anything else.
bool BytesFromHex(const std::string& text, std::vector<unsigned char>* bytes);

// A value of BinXML type `type` (of `size` bytes) as ANSI text, as the
// event's XML shows it; false when its size does not fit its type. The
// strings of an array are kept apart by NULs.
bool AppendValue(std::uint8_t type, const unsigned char* bytes, std::uint32_t size,
                 std::string* out);

// The most bytes PutItemText writes.
constexpr std::size_t kItemTextLimit = 48;

// A value that is one item of a type of a fixed size (a number, boolean,
// GUID or time) as AppendValue shows it, written at `to`, which has room
// for kItemTextLimit bytes; returns its length. 0 for any other value,
// or one whose size does not fit its type.
std::size_t PutItemText(std::uint8_t value_type, const unsigned char* bytes, std::uint32_t size,
                        char* to);

// A security identifier's binary form of `size` bytes, as far as its size
// tells.
inline bool IsSid(const unsigned char* bytes, std::uint32_t size) {
  return size >= 8 && size == 8 + 4u * bytes[1];
}

// Decimal digits as a number; 0 for anything else or past 32 bits.
std::uint32_t Decimal(const std::string& text);

}  // namespace evtx

#endif
