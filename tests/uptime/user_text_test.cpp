// The user's text from the locale's UTF-8 into code page 850.
#include <iconv.h>

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "read_records.h"
#include "user_text.h"

namespace {

std::string Converted(std::string text) { return UserTextToOem850(&text[0]); }

TEST(UserText, EveryCodePage850CharacterComesBackFromItsUtf8) {
  iconv_t to_utf8 = iconv_open("UTF-8", "CP850");
  ASSERT_NE(to_utf8, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char utf8[8] = {};
    char* in_at = &in;
    char* out_at = utf8;
    std::size_t in_left = 1, out_left = sizeof utf8 - 1;
    ASSERT_NE(iconv(to_utf8, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1))
        << byte;
    EXPECT_EQ(Converted(utf8), std::string(1, static_cast<char>(byte))) << byte;
  }
  iconv_close(to_utf8);
}

TEST(UserText, WhatIsNotCodePage850OrNotUtf8) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ASCII", "Up %S\\n", "Up %S\\n"},
      {"characters 850 lacks", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\x9E", "? ? ?"},  // € 😀 „
      {"a byte that starts nothing",
       "a\xE4"
       "b",
       "a\x84"
       "b"},                                                  // Windows-1252 ä
      {"a sequence cut short", "\xC3", "\xC7"},               // Windows-1252 Ã
      {"an overlong sequence", "\xC0\xAF", "\xB7\xEE"},       // À ¯
      {"an encoded surrogate", "\xED\xA0\x80", "\xA1\xFF?"},  // í, no-break space, €
      {"the Windows-1252 row 80-9F", "\x80\x9F", "??"},       // € Ÿ
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.in), c.out) << c.name;
}

// The log oracles' conversion agrees with the logs' own on the five bytes
// Windows-1252 leaves unassigned (MultiByteToWideChar under Wine): the
// control characters of the same number.
TEST(Windows1252, TheOraclesConversion) {
  for (const unsigned char byte :
       std::initializer_list<unsigned char>{0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    const std::string utf8 = {static_cast<char>(0xC2), static_cast<char>(byte)};
    EXPECT_EQ(AnsiOf(utf8), std::string(1, static_cast<char>(byte))) << std::hex << unsigned{byte};
  }
  // A character the code page lacks, one beyond the basic plane and bytes
  // that are not UTF-8 are each one '?'.
  EXPECT_EQ(AnsiOf("f\xC3\xBCr \xE2\x82\xAC \xE2\x80\x9E \xF0\x9F\x98\x80 \xC5\x81 \xFF"),
            "f\xFCr \x80 \x84 ? ? ?");
}

}  // namespace
