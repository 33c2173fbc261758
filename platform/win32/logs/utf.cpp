/*
 * Decodes UTF-8 strings into UTF-16 and, separately, maps single UTF-16 units to Windows-1252
 * bytes. Neither function keeps state or reports failure: a substitute character takes the place
 * of what cannot be converted.
 */
#include "utf.h"

namespace {

// Windows-1252 bytes 0x80..0x9F as Unicode. The five bytes the code page
// leaves unassigned (81, 8D, 8F, 90, 9D) stand for the control characters
// of the same number, both ways, as the platform converts them.
constexpr char16_t kAnsiHighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string Utf8ToUtf16(const std::string& utf8) {
  std::u16string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t extra = 0;
    char32_t code = lead;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07u;
    }
    // A lead of 0x80..0xBF or 0xF8..0xFF matched no pattern above, so extra is still 0.
    bool valid = lead < 0x80 || extra > 0;
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      // Past the end a 0 stands in, which is no continuation byte, so a cut-off sequence fails
      // without an outside read.
      const unsigned next = i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0u;
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!valid || code > 0x10FFFF) {
      out.push_back(u'\uFFFD');
      // Skipping one byte only keeps what follows: E2 41 gives U+FFFD, then 'A'.
      ++i;
      continue;
    }
    i += extra + 1;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 here, giving the pair D83D DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

unsigned char Utf16UnitToAnsi(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<unsigned char>(unit);
  // The index is the byte's distance from 0x80: U+20AC, at 0, gives 0x80.
  for (unsigned i = 0; i < 32; ++i) {
    if (kAnsiHighRow[i] == unit) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}
