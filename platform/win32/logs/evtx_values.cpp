#include "evtx_values.h"

#include "little_endian.h"

namespace evtx {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits at text[at, at + count) as a number; false when one is not a digit.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int* value) {
  if (at + count > text.size()) return false;
  *value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

bool InRecordRange(std::int64_t seconds, std::uint32_t* out) {
  if (seconds < 0 || seconds > 0xFFFFFFFF) return false;
  *out = static_cast<std::uint32_t>(seconds);
  return true;
}

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(std::int64_t year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A date that names no day (February 30) is refused, not rolled over into
// the next month: a time made of it would be made up.
bool CivilSeconds(std::int64_t year, int month, int day, int hour, int minute, int second,
                  std::uint32_t* seconds) {
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 60) {
    return false;
  }
  return InRecordRange(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
          hour * 3600 + minute * 60 + second,
      seconds);
}

}  // namespace

bool SecondsFromFiletime(std::uint64_t filetime, std::uint32_t* seconds) {
  return InRecordRange(static_cast<std::int64_t>(filetime / kTicksPerSecond) -
                           static_cast<std::int64_t>(kSecondsFrom1601To1970),
                       seconds);
}

bool SecondsFromSystemTime(const unsigned char* systemtime, std::uint32_t* seconds) {
  const auto field = [systemtime](int i) { return little_endian::Load16(systemtime + 2 * i); };
  return field(7) <= 999 &&
         CivilSeconds(field(0), field(1), field(3), field(4), field(5), field(6), seconds);
}

bool SecondsFromXmlTime(const std::string& text, std::uint32_t* seconds) {
  int year, month, day, hour, minute, second;
  if (!Digits(text, 0, 4, &year) || text.size() < 20 || text[4] != '-' ||
      !Digits(text, 5, 2, &month) || text[7] != '-' || !Digits(text, 8, 2, &day) ||
      text[10] != 'T' || !Digits(text, 11, 2, &hour) || text[13] != ':' ||
      !Digits(text, 14, 2, &minute) || text[16] != ':' || !Digits(text, 17, 2, &second)) {
    return false;
  }
  // The fraction is dropped: records count whole seconds.
  std::size_t at = 19;
  if (text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  if (at + 1 != text.size() || text[at] != 'Z') return false;
  return CivilSeconds(year, month, day, hour, minute, second, seconds);
}

std::uint16_t EventTypeForLevel(std::uint8_t level) {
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

bool SidFromText(const std::string& text, std::vector<unsigned char>* sid) {
  // S-<revision>-<authority>(-<sub-authority>)*, at most 15 sub-authorities.
  if (text.size() < 4 || text.compare(0, 2, "S-") != 0) return false;
  std::vector<std::uint64_t> parts;
  std::size_t at = 2;
  while (true) {
    std::size_t end = at;
    std::uint64_t value = 0;
    while (end < text.size() && IsDigit(text[end]) && end - at < 15) {
      value = value * 10 + static_cast<unsigned>(text[end] - '0');
      ++end;
    }
    if (end == at) return false;
    parts.push_back(value);
    if (end == text.size()) break;
    if (text[end] != '-') return false;
    at = end + 1;
  }
  if (parts.size() < 2 || parts.size() > 17 || parts[0] > 0xFF || parts[1] > 0xFFFFFFFFFFFFu)
    return false;
  sid->clear();
  sid->push_back(static_cast<unsigned char>(parts[0]));
  sid->push_back(static_cast<unsigned char>(parts.size() - 2));
  for (int shift = 40; shift >= 0; shift -= 8)
    sid->push_back(static_cast<unsigned char>(parts[1] >> shift));
  for (std::size_t i = 2; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFu) return false;
    for (int shift = 0; shift < 32; shift += 8)
      sid->push_back(static_cast<unsigned char>(parts[i] >> shift));
  }
  return true;
}

bool BytesFromHex(const std::string& text, std::vector<unsigned char>* bytes) {
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return true;
}

}  // namespace evtx
