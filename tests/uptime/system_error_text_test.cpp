// The system's error texts as the tool prints them: in code page 850.
#include <iconv.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "system_error_text.h"

namespace {

// What the C library's own converter makes of one Windows-1252 byte.
int IconvCp1252ToCp850(unsigned char byte) {
  iconv_t converter = iconv_open("CP850", "CP1252");
  if (converter == reinterpret_cast<iconv_t>(-1)) return -1;
  char in = static_cast<char>(byte);
  char out = 0;
  char* in_ptr = &in;
  char* out_ptr = &out;
  std::size_t in_left = 1, out_left = 1;
  const std::size_t converted = iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(converter);
  return converted == static_cast<std::size_t>(-1) ? -1 : static_cast<unsigned char>(out);
}

unsigned char Converted(unsigned char byte) {
  char text[2] = {static_cast<char>(byte), '\0'};
  AnsiToOem850(text);
  return static_cast<unsigned char>(text[0]);
}

// Every Windows-1252 character that code page 850 has, as the C library's
// own converter places it; from 0xA0 on, that is every character.
TEST(AnsiToOem850, EveryCharacterCodePage850HasArrivesAsItself) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const int expected = IconvCp1252ToCp850(static_cast<unsigned char>(byte));
    if (byte >= 0xA0) {
      ASSERT_NE(expected, -1) << "iconv has no CP1252 to CP850 for " << std::hex << byte;
    }
    if (expected != -1) {
      EXPECT_EQ(Converted(static_cast<unsigned char>(byte)), expected) << std::hex << byte;
    }
  }
}

// The characters it lacks, and the bytes Windows-1252 leaves unassigned,
// become a look-alike or a question mark.
TEST(AnsiToOem850, WhatCodePage850LacksBecomesALookAlike) {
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
  for (const auto& c : cases) EXPECT_EQ(Converted(c.byte), c.expected) << c.what;
}

TEST(AnsiToOem850, LeavesAsciiAndTheEmptyTextAlone) {
  std::string ascii;
  for (int byte = 1; byte < 0x80; ++byte) ascii += static_cast<char>(byte);
  std::string converted = ascii;
  AnsiToOem850(converted.data());
  EXPECT_EQ(converted, ascii);
  char empty[1] = {'\0'};
  EXPECT_EQ(AnsiToOem850(empty), empty);
  EXPECT_EQ(empty[0], '\0');
}

class SystemErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }
  void TearDown() override { unsetenv("LANG"); }
};

TEST_F(SystemErrorTextTest, GermanTextsComeInCodePage850) {
  setenv("LANG", "de_DE.UTF-8", 1);
  const struct {
    DWORD code;
    const char* text;
  } cases[] = {
      {RPC_S_SERVER_UNAVAILABLE, "Der RPC-Server ist nicht verf\x81gbar.\n"},
      {ERROR_INSUFFICIENT_BUFFER,
       "Der an einen Systemaufruf \x81"
       "bergebene Datenbereich ist zu klein.\n"},
      {ERROR_OUTOFMEMORY,
       "Nicht gen\x81gend Speicher verf\x81gbar, um diesen Vorgang abzuschlie\xE1"
       "en.\n"},
      {ERROR_EVENTLOG_FILE_CORRUPT,
       "Die Ereignisprotokolldatei ist besch\x84"
       "digt.\n"},
  };
  for (const auto& c : cases) {
    const SystemText text = SystemErrorText(c.code);
    ASSERT_TRUE(text) << c.code;
    EXPECT_STREQ(text.get(), c.text);
  }
}

TEST_F(SystemErrorTextTest, EnglishTextsPassUnchanged) {
  setenv("LANG", "en_GB.UTF-8", 1);
  const SystemText text = SystemErrorText(ERROR_HANDLE_EOF);
  ASSERT_TRUE(text);
  EXPECT_STREQ(text.get(), "Reached the end of the file.\n");
}

TEST_F(SystemErrorTextTest, ACodeWithoutTextGivesNoTextAndSaysWhy) {
  SetLastError(ERROR_SUCCESS);
  const SystemText text = SystemErrorText(0xDEAD);
  EXPECT_FALSE(text);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

}  // namespace
