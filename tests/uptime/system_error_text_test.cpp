// The system's error texts as the tool prints them: in code page 850.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "system_error_text.h"

namespace {

// Looks up the system's text for an error code under the language set in LANG and compares it byte
// for byte. LC_ALL and LC_MESSAGES are removed first because either would take precedence over
// LANG. LANG is removed afterwards so that no language carries over.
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
    // A literal is split where a hex digit follows the escape: "\x81" and "bergebene" in one piece
    // would read as a longer escape.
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
  // Clears the last error, so the code checked below cannot be left over from an earlier call.
  SetLastError(ERROR_SUCCESS);
  const SystemText text = SystemErrorText(0xDEAD);
  EXPECT_FALSE(text);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

}  // namespace
