// Code page 850 against the C library's own converter: its characters,
// and where Windows-1252 text lands in it.
#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

#include "code_page_850.h"

namespace {

// What iconv makes of one byte from one code page in another; empty when
// it has no such character.
std::string Iconv(const char* from, const char* to, unsigned char byte) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  char in = static_cast<char>(byte);
  char out[8] = {};
  char* in_at = &in;
  char* out_at = out;
  std::size_t in_left = 1, out_left = sizeof out;
  const std::size_t converted = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) return {};
  return std::string(out, sizeof out - out_left);
}

// Each byte is its character, in UTF-8 as iconv writes it, and that
// character comes back as the byte.
TEST(CodePage850, EveryByteAndBack) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    const std::string expected = Iconv("CP850", "UTF-8", b);
    ASSERT_FALSE(expected.empty()) << "iconv has no CP850 for " << byte;
    unsigned char utf8[4];
    const std::size_t length = text::EncodeUtf8(text::FromCodePage850(b), utf8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(utf8), length), expected) << byte;
    EXPECT_EQ(text::ToCodePage850(text::FromCodePage850(b)), b) << byte;
  }
  for (char32_t lacking : {char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0x0100}})
    EXPECT_EQ(text::ToCodePage850(lacking), '?') << lacking;
}

// Every Windows-1252 character that code page 850 has, as iconv places it;
// from 0xA0 on, that is every character.
TEST(CodePage850, FromWindows1252WhereItHasTheCharacter) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    const std::string expected = Iconv("CP1252", "CP850", b);
    if (byte >= 0xA0 || byte < 0x80) {
      ASSERT_EQ(expected.size(), 1u) << "iconv has no CP1252 to CP850 for " << byte;
    }
    if (expected.size() == 1) {
      EXPECT_EQ(text::Windows1252ToCodePage850(b), static_cast<unsigned char>(expected[0])) << byte;
    }
  }
}

// The characters it lacks, and the bytes Windows-1252 leaves unassigned,
// become a look-alike or a question mark; a text is converted in place.
TEST(CodePage850, FromWindows1252ALookAlikeWhereItLacksIt) {
  const struct {
    unsigned char byte;
    unsigned char expected;
    const char* what;
  } cases[] = {
      {0x80, '?', "euro sign"},
      {0x81, '?', "unassigned"},
      {0x8D, '?', "unassigned"},
      {0x8F, '?', "unassigned"},
      {0x90, '?', "unassigned"},
      {0x9D, '?', "unassigned"},
      {0x95, 0x07, "bullet: control character 7, which the console shows as one"},
      {0x89, '%', "per mille sign"},
      {0x92, '\'', "right single quotation mark"},
      {0x96, '-', "en dash"},
      {0x86, 0xC5, "dagger: a box-drawing cross"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::Windows1252ToCodePage850(c.byte), c.expected) << c.what;
  char mixed[] = "\x80 Gr\xFC\xDF\x65 \x96 ok";
  EXPECT_EQ(text::Windows1252TextToCodePage850(mixed), mixed);
  EXPECT_EQ(std::string(mixed),
            "? Gr\x81\xE1"
            "e - ok");
  char empty[1] = {'\0'};
  EXPECT_EQ(text::Windows1252TextToCodePage850(empty), empty);
  EXPECT_EQ(empty[0], '\0');
}

}  // namespace
