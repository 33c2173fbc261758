// The text and byte rules every layer shares, each by a table.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "little_endian.h"
#include "text_primitives.h"

namespace {

// Feeds tables of cases to the text and byte helpers: conversions between Windows-1252, UTF-8 and
// UTF-16, comparison without regard to ASCII case, and little-endian loads. The tests share no
// state, so their order does not matter. The code page and UTF-8 encoding tests also run the
// result back through the inverse, which catches an error in one direction. Bad input is part of
// the tables: the decoder reports length 0, and the converters put in '?' or U+FFFD.
TEST(Windows1252, EveryByteAndBack) {
  const struct {
    unsigned char byte;
    char32_t character;
  } kCases[] = {
      {0x41, U'A'},
      {0x7F, 0x007F},
      {0x80, 0x20AC},
      {0x82, 0x201A},
      {0x83, 0x0192},
      {0x9F, 0x0178},
      {0xA0, 0x00A0},
      {0xFC, 0x00FC},
      {0xFF, 0x00FF},
      // Unassigned: the control character of the same number.
      {0x81, 0x0081},
      {0x8D, 0x008D},
      {0x8F, 0x008F},
      {0x90, 0x0090},
      {0x9D, 0x009D},
  };
  // The unary plus makes the byte an int, since a stream would print an unsigned char as a
  // character even under std::hex.
  for (const auto& c : kCases)
    EXPECT_EQ(text::FromWindows1252(c.byte), c.character) << std::hex << +c.byte;
  // The counter is wider than a byte: an unsigned char would wrap from 0xFF to 0 and the loop
  // would never end. The round trip also proves that no two bytes share a character.
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(text::ToWindows1252(text::FromWindows1252(b)), b) << std::hex << byte;
  }
  // What the code page lacks.
  for (const char32_t character : {char32_t{0x0080}, char32_t{0x009F}, char32_t{0x0100},
                                   char32_t{0xD800}, char32_t{0xFFFD}, char32_t{0x1F600}}) {
    // U+0080 and U+009F have no byte although 0x80 and 0x9F are assigned: those bytes stand for
    // U+20AC and U+0178.
    EXPECT_EQ(text::ToWindows1252(character), '?') << std::hex << character;
  }
}

TEST(Utf8, StrictDecoding) {
  const struct {
    std::string bytes;
    std::size_t length;  // 0: not UTF-8 there
    char32_t character;
  } kCases[] = {
      {"A", 1, U'A'},
      {std::string(1, '\0'), 1, 0},
      {"\xC3\xBC", 2, 0x00FC},
      {"\xE2\x82\xAC!", 3, 0x20AC},
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"", 0, 0},
      {"\x80", 0, 0},  // a continuation alone
      {"\xC3", 0, 0},  // cut short by the end
      {"\xE2\x82", 0, 0},
      {"\xC3"
       "A",
       0, 0},              // cut short by another character
      {"\xC0\xAF", 0, 0},  // overlong '/'
      {"\xC1\xBF", 0, 0},
      {"\xE0\x80\xAF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x80\x80\xAF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      {"\xED\xA0\x80", 0, 0},  // surrogates
      {"\xED\xBF\xBF", 0, 0},
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
  };
  for (const auto& c : kCases) {
    // A value that no case expects, so a decoder that stores a result for a sequence it then
    // rejects is caught.
    char32_t character = 0x55AA;
    EXPECT_EQ(text::DecodeUtf8(c.bytes, 0, &character), c.length)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(character, c.length == 0 ? 0x55AA : c.character) << testing::PrintToString(c.bytes);
  }
}

// Each length's first and last character, and back.
TEST(Utf8, Encoding) {
  const struct {
    char32_t character;
    std::string utf8;
  } kCases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    unsigned char bytes[4];
    const std::size_t length = text::EncodeUtf8(c.character, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), c.utf8) << c.character;
    char32_t back = 0;
    // Decoding must use up exactly the bytes written, so a wrong length fails even where the
    // character survives.
    EXPECT_EQ(text::DecodeUtf8(bytes, length, &back), length) << c.character;
    EXPECT_EQ(back, c.character);
  }
}

// An invalid sequence is not replaced as a whole: decoding resumes one byte later, so ED A0 80
// yields three replacement characters and E2 82 yields two.
TEST(Utf8, ToUtf16) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } kCases[] = {
      {"", u""},
      {"f\xC3\xBCr \xE2\x82\xAC", u"f\u00FCr \u20AC"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xC2\x81", u"\u0081"},
      // Each byte outside a sequence: one replacement character.
      {"a\xFF"
       "b",
       u"a\uFFFD"
       "b"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(text::Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
}

// The count passed in, not the array behind it, limits the look-ahead for a pair: with D83D DE00
// in memory and a count of 1, one unit is used.
TEST(Utf16, ToWindows1252) {
  const struct {
    const char* name;
    std::u16string units;
    std::size_t count;  // the units the text has from there
    unsigned char byte;
    std::size_t used;
  } kCases[] = {
      {"ASCII", u"A", 1, 'A', 1},
      {"NUL", std::u16string(1, u'\0'), 1, 0, 1},
      {"Latin-1", u"\u00FC", 1, 0xFC, 1},
      {"row 80", u"\u20AC", 1, 0x80, 1},
      {"unassigned", u"\u0081", 1, 0x81, 1},
      {"lacking", u"\u0141", 1, '?', 1},
      {"a pair", u"\xD83D\xDE00", 2, '?', 2},
      {"a pair the text cuts", u"\xD83D\xDE00", 1, '?', 1},
      {"a high surrogate alone",
       u"\xD83D"
       "A",
       2, '?', 1},
      {"two high surrogates", u"\xD83D\xD83D", 2, '?', 1},
      {"a low surrogate first", u"\xDE00\xD83D", 2, '?', 1},
  };
  for (const auto& c : kCases) {
    unsigned char bytes[4] = {};
    for (std::size_t i = 0; i < c.units.size(); ++i) {
      // Units are laid out low byte first whatever the host's byte order, so U+20AC becomes AC 20.
      // Four bytes hold the two units of the longest case.
      bytes[2 * i] = static_cast<unsigned char>(c.units[i]);
      bytes[2 * i + 1] = static_cast<unsigned char>(c.units[i] >> 8);
    }
    std::size_t used = 0;
    EXPECT_EQ(text::Utf16ToWindows1252(bytes, c.count, &used), c.byte) << c.name;
    EXPECT_EQ(used, c.used) << c.name;
  }
}

TEST(Ascii, EqualsIgnoringCase) {
  const struct {
    std::string a;
    std::string b;
    bool equal;
  } kCases[] = {
      {"", "", true},
      {"System", "system", true},
      {"EVENTLOG", "eventlog", true},
      {"localhost", "LocalHost", true},
      {"a", "ab", false},
      {"ab", "a", false},
      {"System", "Systen", false},
      {"@[\\]^", "`{|}~", false},               // a bit apart, as the letters' cases are
      {"\xC3\x84rger", "\xC3\xA4rger", false},  // only ASCII has case here
      {"\xC4", "\xE4", false},
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(text::EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    // Swapped arguments must give the same answer, which catches a loop that stops at the end of
    // the first text: "a" against "ab" would look equal one way.
    EXPECT_EQ(text::EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " " << c.a;
  }
}

TEST(LittleEndian, Loads) {
  const unsigned char kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                  0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  const struct {
    std::size_t at;
    int bits;
    std::uint64_t value;
  } kCases[] = {
      {0, 16, 0x0201},
      {7, 16, 0xF908},
      {13, 16, 0xFFFE},
      {0, 32, 0x04030201},
      {1, 32, 0x05040302},  // any alignment
      {11, 32, 0xFFFEFDFC},
      {0, 64, 0x0807060504030201},
      {3, 64, 0xFBFAF90807060504},
      {7, 64, 0xFFFEFDFCFBFAF908},
  };
  for (const auto& c : kCases) {
    // The offsets stay within the 15 bytes: the 64-bit load at 7 takes bytes 7 to 14, the last
    // ones.
    const unsigned char* p = kBytes + c.at;
    // Widened to 64 bits before comparing, so a narrow load that sign-extended would show: 0xF908
    // would turn into 0xFFFFFFFFFFFFF908.
    const std::uint64_t value = c.bits == 16   ? little_endian::Load16(p)
                                : c.bits == 32 ? little_endian::Load32(p)
                                               : little_endian::Load64(p);
    EXPECT_EQ(value, c.value) << c.bits << " bits at " << c.at;
  }
}

}  // namespace
