// The system's error texts as the tool prints them: in code page 850.
#include <iconv.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "system_error_text.h"

namespace {

// The row that code page 850 cannot show as such: each Windows-1252 byte
// 0x80..0x9F and the look-alike it becomes.
constexpr unsigned char kLowRow[32] = {
    '?', '?', '\'', 0x9F, '"', '.', 0xC5, 0xCE, '^', '%', 'S', '<', 'O', '?', 'Z', '?',
    '?', '\'', '\'', '"', '"', 0x07, '-', '-', '~', 'T', 's', '>', 'o', '?', 'z', 'Y',
};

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

TEST(AnsiToOem850, EveryHighByteAgreesWithAnIndependentTable) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char text[2] = {static_cast<char>(byte), '\0'};
    AnsiToOem850(text);
    const int expected = byte < 0xA0 ? kLowRow[byte - 0x80] : IconvCp1252ToCp850(static_cast<unsigned char>(byte));
    ASSERT_NE(expected, -1) << "iconv has no CP1252 to CP850";
    EXPECT_EQ(static_cast<unsigned char>(text[0]), expected) << std::hex << byte;
  }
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
      {ERROR_INSUFFICIENT_BUFFER, "Der an einen Systemaufruf \x81" "bergebene Datenbereich ist zu klein.\n"},
      {ERROR_OUTOFMEMORY, "Nicht gen\x81gend Speicher verf\x81gbar, um diesen Vorgang abzuschlie\xE1" "en.\n"},
      {ERROR_EVENTLOG_FILE_CORRUPT, "Die Ereignisprotokolldatei ist besch\x84" "digt.\n"},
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
