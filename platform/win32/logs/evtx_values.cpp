#include "evtx_values.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "binxml_value_types.h"
#include "evtx_format.h"
#include "evtx_record.h"
#include "little_endian.h"

namespace evtx {
namespace {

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

// The proleptic Gregorian calendar both ways, counted in days from
// 1970-01-01. Its 400-year eras of 146,097 days each begin on 1 March, so
// that a leap day ends its year; 1970-01-01 is day 719,468 of the era
// that began in the year 0.
constexpr std::int64_t kDaysPerEra = 146097;
constexpr std::int64_t kEraDayOf1970 = 719468;

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + static_cast<std::int64_t>(day_of_era) - kEraDayOf1970;
}

CivilDate CivilFromDays(std::int64_t days) {
  days += kEraDayOf1970;
  const std::int64_t era = (days >= 0 ? days : days - (kDaysPerEra - 1)) / kDaysPerEra;
  const auto day_of_era = static_cast<unsigned>(days - era * kDaysPerEra);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned march_based_month = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * march_based_month + 2) / 5 + 1;
  const unsigned month = march_based_month < 10 ? march_based_month + 3 : march_based_month - 9;
  return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2), month, day};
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

bool HoldsAMillisecond(const unsigned char* systemtime) {
  return little_endian::Load16(systemtime + 14) <= 999;
}

bool SecondsFromSystemTime(const unsigned char* systemtime, std::uint32_t* seconds) {
  const auto field = [systemtime](int i) { return little_endian::Load16(systemtime + 2 * i); };
  return HoldsAMillisecond(systemtime) &&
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

namespace {

// Each byte's two hexadecimal digits, in upper or lower case.
struct HexPairs {
  char text[512];
};

constexpr HexPairs MakeHexPairs(const char (&digits)[17]) {
  HexPairs pairs{};
  for (int i = 0; i < 256; ++i) {
    pairs.text[2 * i] = digits[i >> 4];
    pairs.text[2 * i + 1] = digits[i & 0xF];
  }
  return pairs;
}

constexpr HexPairs kUpperHex = MakeHexPairs("0123456789ABCDEF");
constexpr HexPairs kLowerHex = MakeHexPairs("0123456789abcdef");

// Each number below 100 as two decimal digits.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A byte's two hexadecimal digits at `at`.
void PutHexByte(unsigned char byte, const HexPairs& pairs, char* at) {
  std::memcpy(at, pairs.text + 2 * byte, 2);
}

// `value` in decimal, zeros in front up to `width` digits (at most 20),
// written backwards so that it ends just before `end`; returns its start.
char* PutDecimalBefore(std::uint64_t value, unsigned width, char* end) {
  char* first = end;
  while (value >= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * value, 2);
  } else {
    *--first = static_cast<char>('0' + value);
  }
  while (end - first < static_cast<std::ptrdiff_t>(width)) *--first = '0';
  return first;
}

void AppendHex(const unsigned char* bytes, std::uint32_t count, std::string* out) {
  const std::size_t at = out->size();
  out->resize(at + 2 * std::size_t{count});
  char* text = &(*out)[at];
  for (std::uint32_t i = 0; i < count; ++i) PutHexByte(bytes[i], kUpperHex, text + 2 * i);
}

std::int64_t Signed(std::uint64_t value, std::uint32_t size) {
  const unsigned shift = 64 - 8 * size;
  return static_cast<std::int64_t>(value << shift) >> shift;
}

// An integer of 1, 2, 4 or 8 bytes.
std::uint64_t Unsigned(const unsigned char* bytes, std::uint32_t size) {
  switch (size) {
    case 1:
      return bytes[0];
    case 2:
      return Load16(bytes);
    case 4:
      return Load32(bytes);
    default:
      return Load64(bytes);
  }
}

// `value` in decimal at `to`, a '-' in front when `negative`; returns its length.
std::size_t PutDecimal(std::uint64_t value, bool negative, char* to) {
  char text[21];
  char* const end = text + sizeof text;
  char* first = PutDecimalBefore(value, 1, end);
  if (negative) *--first = '-';
  const auto length = static_cast<std::size_t>(end - first);
  std::memcpy(to, first, length);
  return length;
}

void AppendDecimal(std::uint64_t value, bool negative, std::string* out) {
  char text[21];
  out->append(text, PutDecimal(value, negative, text));
}

// The size of one item of a value type, 0 for types of any size.
std::uint32_t ItemSize(std::uint8_t type) {
  switch (type) {
    case kTypeInt8:
    case kTypeUInt8:
      return 1;
    case kTypeInt16:
    case kTypeUInt16:
      return 2;
    case kTypeInt32:
    case kTypeUInt32:
    case kTypeReal32:
    case kTypeBool:
    case kTypeHexInt32:
      return 4;
    case kTypeInt64:
    case kTypeUInt64:
    case kTypeReal64:
    case kTypeFiletime:
    case kTypeHexInt64:
      return 8;
    case kTypeGuid:
    case kTypeSystemtime:
      return 16;
    default:
      return 0;
  }
}

// A date and time as the event's XML shows it,
// "2012-04-06T19:12:08.1234567Z", `fraction` of `fraction_digits` digits,
// at `to`; returns its length. No field is wider than five digits.
std::size_t PutTime(std::uint64_t year, unsigned month, unsigned day, unsigned hour,
                    unsigned minute, unsigned second, std::uint64_t fraction,
                    unsigned fraction_digits, char* to) {
  char text[48];
  char* const end = text + sizeof text;
  char* at = end;
  *--at = 'Z';
  at = PutDecimalBefore(fraction, fraction_digits, at);
  *--at = '.';
  at = PutDecimalBefore(second, 2, at);
  *--at = ':';
  at = PutDecimalBefore(minute, 2, at);
  *--at = ':';
  at = PutDecimalBefore(hour, 2, at);
  *--at = 'T';
  at = PutDecimalBefore(day, 2, at);
  *--at = '-';
  at = PutDecimalBefore(month, 2, at);
  *--at = '-';
  at = PutDecimalBefore(year, 4, at);
  const auto length = static_cast<std::size_t>(end - at);
  std::memcpy(to, at, length);
  return length;
}

// A FILETIME in 100 ns ticks, shown to the nanosecond.
std::size_t PutFiletime(std::uint64_t filetime, char* to) {
  const std::uint64_t seconds = filetime / kTicksPerSecond;
  const CivilDate date = CivilFromDays(static_cast<std::int64_t>(seconds / 86400) -
                                       static_cast<std::int64_t>(kSecondsFrom1601To1970 / 86400));
  const auto in_day = static_cast<unsigned>(seconds % 86400);
  return PutTime(static_cast<std::uint64_t>(date.year), date.month, date.day, in_day / 3600,
                 in_day / 60 % 60, in_day % 60, filetime % kTicksPerSecond * 100, 9, to);
}

// A SYSTEMTIME's fields as they are, whatever they name.
std::size_t PutSystemtime(const unsigned char* bytes, char* to) {
  return PutTime(Load16(bytes), Load16(bytes + 2), Load16(bytes + 6), Load16(bytes + 8),
                 Load16(bytes + 10), Load16(bytes + 12), Load16(bytes + 14), 3, to);
}

// "{01234567-89AB-CDEF-0123-456789ABCDEF}": a 32-bit and two 16-bit
// numbers, then eight bytes as they are.
std::size_t PutGuid(const unsigned char* bytes, char* to) {
  static const unsigned char kByteOrder[16] = {3, 2, 1,  0,  5,  4,  7,  6,
                                               8, 9, 10, 11, 12, 13, 14, 15};
  static const unsigned char kTextAt[16] = {1,  3,  5,  7,  10, 12, 15, 17,
                                            20, 22, 25, 27, 29, 31, 33, 35};
  static const char kShape[] = "{00000000-0000-0000-0000-000000000000}";
  std::memcpy(to, kShape, sizeof kShape - 1);
  for (int i = 0; i < 16; ++i) PutHexByte(bytes[kByteOrder[i]], kUpperHex, to + kTextAt[i]);
  return sizeof kShape - 1;
}

// "0x" and every digit the value's `size` bytes hold, in lower case.
std::size_t PutHexNumber(const unsigned char* bytes, std::uint32_t size, char* to) {
  to[0] = '0';
  to[1] = 'x';
  for (std::uint32_t i = 0; i < size; ++i)
    PutHexByte(bytes[size - 1 - i], kLowerHex, to + 2 + 2 * i);
  return 2 + 2 * std::size_t{size};
}

// A real number in the C library's shortest of fixed and exponent form.
std::size_t PutReal(double real, char* to) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%g", real);
  const std::size_t kept = length < 0 ? 0 : std::strlen(text);
  std::memcpy(to, text, kept);
  return kept;
}

std::size_t PutWord(const char* word, std::size_t length, char* to) {
  std::memcpy(to, word, length);
  return length;
}

// One item of a value as text, as the event's XML shows it, at `to`, which
// has room for kItemTextLimit bytes; returns its length.
std::size_t PutItem(std::uint8_t type, const unsigned char* bytes, std::uint32_t size, char* to) {
  switch (type) {
    case kTypeInt8:
    case kTypeInt16:
    case kTypeInt32:
    case kTypeInt64: {
      const std::int64_t number = Signed(Unsigned(bytes, size), size);
      return PutDecimal(
          number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number),
          number < 0, to);
    }
    case kTypeUInt8:
    case kTypeUInt16:
    case kTypeUInt32:
    case kTypeUInt64:
      return PutDecimal(Unsigned(bytes, size), false, to);
    case kTypeReal32: {
      float real = 0;
      std::memcpy(&real, bytes, 4);
      return PutReal(static_cast<double>(real), to);
    }
    case kTypeReal64: {
      double real = 0;
      std::memcpy(&real, bytes, 8);
      return PutReal(real, to);
    }
    case kTypeBool:
      return Load32(bytes) != 0 ? PutWord("true", 4, to) : PutWord("false", 5, to);
    case kTypeGuid:
      return PutGuid(bytes, to);
    case kTypeSizeT:
    case kTypeHexInt32:
    case kTypeHexInt64:
      return PutHexNumber(bytes, size, to);
    case kTypeFiletime:
      return PutFiletime(Load64(bytes), to);
    case kTypeSystemtime:
      return PutSystemtime(bytes, to);
    default:
      return 0;
  }
}

// The size of each item of a value of type `value_type` and `size` bytes
// whose items are of a fixed size; 0 when its size does not fit its type.
std::uint32_t ItemSizeOf(std::uint8_t value_type, std::uint32_t size) {
  const std::uint8_t type = ItemType(value_type);
  const bool array = (value_type & kTypeArray) != 0;
  const std::uint32_t item =
      type == kTypeSizeT ? ((size == 4 || size == 8) && !array ? size : 0) : ItemSize(type);
  if (item == 0 || size % item != 0 || (!array && size != item)) return 0;
  return item;
}

void AppendSid(const unsigned char* bytes, std::string* out) {
  out->append("S-");
  AppendDecimal(bytes[0], false, out);
  out->push_back('-');
  std::uint64_t authority = 0;  // big-endian, unlike the rest
  for (int i = 2; i < 8; ++i) authority = authority << 8 | bytes[i];
  AppendDecimal(authority, false, out);
  for (std::uint32_t i = 0; i < bytes[1]; ++i) {
    out->push_back('-');
    AppendDecimal(Load32(bytes + 8 + 4 * i), false, out);
  }
}

}  // namespace

bool AppendValue(std::uint8_t value_type, const unsigned char* bytes, std::uint32_t size,
                 std::string* out) {
  const std::uint8_t type = ItemType(value_type);
  switch (type) {
    case kTypeNull:
      return true;
    case kTypeString:
      if ((value_type & kTypeArray) == 0) {
        AppendAnsi(bytes, size / 2, out);
      } else {
        AppendAnsi(bytes, size / 2, out, Nul::kKept);
      }
      return true;
    case kTypeAnsiString:
      for (std::uint32_t i = 0; i < size; ++i) {
        const unsigned char unit[2] = {bytes[i], 0};
        if (bytes[i] == 0) {
          out->push_back('\0');
        } else {
          AppendAnsi(unit, 1, out);
        }
      }
      return true;
    case kTypeBinary:
      AppendHex(bytes, size, out);
      return true;
    case kTypeSid:
      if (!IsSid(bytes, size)) return false;
      AppendSid(bytes, out);
      return true;
    default:
      break;
  }
  const std::uint32_t item = ItemSizeOf(value_type, size);
  if (item == 0) return false;
  char text[kItemTextLimit];
  for (std::uint32_t at = 0; at < size; at += item) {
    if (at != 0) out->push_back(',');
    out->append(text, PutItem(type, bytes + at, item, text));
  }
  return true;
}

std::size_t PutItemText(std::uint8_t value_type, const unsigned char* bytes, std::uint32_t size,
                        char* to) {
  if ((value_type & kTypeArray) != 0 || ItemSizeOf(value_type, size) == 0) return 0;
  return PutItem(value_type, bytes, size, to);
}

std::uint32_t Decimal(const std::string& text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFFFFFF) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace evtx
