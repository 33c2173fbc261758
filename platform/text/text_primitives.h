// The text rules the console tool, the class library and the event log
// stand-ins share. Standard C++ only, so that every build takes it as it is.
#ifndef PLATFORM_TEXT_TEXT_PRIMITIVES_H
#define PLATFORM_TEXT_TEXT_PRIMITIVES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The characters of Windows-1252 bytes 0x80..0x9F; every other byte is the
// Latin-1 character of its number. The five bytes the code page leaves
// unassigned stand for the control characters of the same number, both
// ways, as the platform converts them.
constexpr char16_t kWindows1252Row80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80: € - ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88: ˆ ‰ Š ‹ Œ - Ž -
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90: - ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98: ˜ ™ š › œ - ž Ÿ
};

constexpr char32_t FromWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252Row80[byte - 0x80] : byte;
}

// '?' for a character the code page lacks, a lone surrogate included.
constexpr unsigned char ToWindows1252(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<unsigned char>(character);
  for (unsigned i = 0; i < 32; ++i) {
    if (kWindows1252Row80[i] == character) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 character at `units` (little-endian, `count` units there) as
// one Windows-1252 byte, with in *used the units it took: a surrogate pair
// is one character, and one '?'.
constexpr unsigned char Utf16ToWindows1252(const unsigned char* units, std::size_t count,
                                           std::size_t* used) {
  const char16_t unit = static_cast<char16_t>(units[0] | units[1] << 8);
  *used = count >= 2 && IsHighSurrogate(unit) &&
                  IsLowSurrogate(static_cast<char16_t>(units[2] | units[3] << 8))
              ? 2
              : 1;
  return ToWindows1252(unit);
}

// The length of the UTF-8 sequence at bytes[0] (of `size`), with its
// character in *character; 0 when the bytes there are none: a byte that
// starts no sequence, one cut short, an overlong form, a surrogate or a
// number beyond U+10FFFF. Each caller says what such a byte is.
constexpr std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t size,
                                 char32_t* character) {
  if (size == 0) return 0;
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    *character = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (size < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0u) != 0x80u) return 0;
    value = value << 6 | (bytes[i] & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *character = value;
  return length;
}

// The UTF-8 sequence of a character up to U+10FFFF in out; returns its
// length.
constexpr std::size_t EncodeUtf8(char32_t character, unsigned char out[4]) {
  if (character < 0x80) {
    out[0] = static_cast<unsigned char>(character);
    return 1;
  }
  std::size_t length = character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
  for (std::size_t i = length - 1; i > 0; --i, character >>= 6)
    out[i] = static_cast<unsigned char>(0x80 | (character & 0x3F));
  constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  out[0] = static_cast<unsigned char>(kLead[length] | character);
  return length;
}

inline std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t* character) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()) + at, bytes.size() - at,
                    character);
}

// Each byte outside a UTF-8 sequence becomes U+FFFD.
inline std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t character = 0;
    const std::size_t length = DecodeUtf8(utf8, at, &character);
    at += length == 0 ? 1 : length;
    if (length == 0) {
      out.push_back(u'\uFFFD');
    } else if (character >= 0x10000) {
      character -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(character));
    }
  }
  return out;
}

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the case of ASCII letters: names the platform compares so,
// whatever the locale.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace text

#endif
