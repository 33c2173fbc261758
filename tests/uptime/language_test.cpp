// The user's language: from the locale variables to the language
// identifier, and from the identifier to the texts the tool prints.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "uptime_runs.h"

namespace {

// A null pointer stands for a variable that is not set at all, "" for one that is set but empty;
// the table tells the two apart.
struct LocaleCase {
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  // The low ten bits hold the language, the bits above them the region: 0x0807 is language 0x07
  // (German) with region 2, while 0x0C00 is region 3 with language 0, so it names no language.
  LANGID expected;
};

// setenv needs a real string, so null takes the unsetenv way; the final 1 replaces a value left by
// an earlier row.
void SetOrClear(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

TEST(UserDefaultLanguage, FollowsThePosixPrecedenceAndMapsTheLocaleName) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
      {nullptr, nullptr, "de_CH.UTF-8", 0x0807},
      {nullptr, nullptr, "de_AT", 0x0C07},
      {nullptr, nullptr, "de_LU.ISO-8859-1", 0x1007},
      {nullptr, nullptr, "de_LI.UTF-8@euro", 0x1407},
      {nullptr, nullptr, "de", 0x0407},  // a language without a region: its main one, as under Wine
      {nullptr, nullptr, "de.UTF-8", 0x0407},
      {nullptr, nullptr, "fr", 0x040C},
      {nullptr, nullptr, "de_BE.UTF-8", 0x0C00},  // regions without an identifier of their own
      {nullptr, nullptr, "de_IT.UTF-8", 0x0C00},
      {nullptr, nullptr, "en_US.UTF-8", 0x0409},
      {nullptr, nullptr, "en_GB.UTF-8", 0x0809},
      {nullptr, nullptr, "fr_FR.UTF-8", 0x040C},
      {nullptr, nullptr, "ja_JP.eucJP", 0x0411},
      {nullptr, nullptr, "C", 0x0409},
      {nullptr, nullptr, "POSIX", 0x0409},
      {nullptr, nullptr, "C.UTF-8", 0x0409},
      {nullptr, nullptr, "xx_YY", 0x0C00},
      {nullptr, nullptr, "xx", 0x0C00},
      {nullptr, nullptr, nullptr, 0x0409},
      {nullptr, "de_AT.UTF-8", "en_US.UTF-8", 0x0C07},        // LC_MESSAGES before LANG
      {"fr_FR.UTF-8", "de_AT.UTF-8", "en_US.UTF-8", 0x040C},  // LC_ALL before both
      {"", "", "de_CH.UTF-8", 0x0807},                        // empty counts as unset
  };
  for (const LocaleCase& c : cases) {
    // Every row settles all three variables, so neither the row before nor the environment the
    // tests were started in can decide the result.
    SetOrClear("LC_ALL", c.lc_all);
    SetOrClear("LC_MESSAGES", c.lc_messages);
    SetOrClear("LANG", c.lang);
    // Called in the test's own process, so the environment has to be read anew on each call; an
    // answer kept from the first row would fail the later ones.
    EXPECT_EQ(GetUserDefaultLangID(), c.expected)
        << "LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
        << " LC_MESSAGES=" << (c.lc_messages ? c.lc_messages : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
  // The last row leaves LANG at de_CH.UTF-8, which later tests in this process would otherwise
  // inherit.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

TEST(UserDefaultLanguage, OnlyTheFiveGermanRegionsAndGermanWithoutARegionGetGermanTexts) {
  const struct {
    const char* lang;
    // de_BE and de_IT are false although their language is German: they map to 0x0C00, whose
    // language part is not 0x07.
    bool german;
  } cases[] = {
      {"de_DE.UTF-8", true},  {"de_CH.UTF-8", true},  {"de_AT.UTF-8", true},
      {"de_LU.UTF-8", true},  {"de_LI.UTF-8", true},  {"de", true},
      {"de.UTF-8", true},     {"de_BE.UTF-8", false}, {"de_IT.UTF-8", false},
      {"en_US.UTF-8", false}, {"en_GB.UTF-8", false}, {"fr_FR.UTF-8", false},
      {"C", false},
  };
  for (const auto& c : cases) {
    UptimeRun run;
    run.lang = c.lang;
    // An unknown argument yields a text that differs by language but holds no changing figures, so
    // the whole output can be compared.
    const ProgramResult result = RunUptime(run, {"/x"});
    // \x81 is ü in code page 850; the escape ends by itself before the r, which is no hex digit.
    const std::string expected = c.german ? "Das Argument /x ist nicht bekannt!\n"
                                            "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n"
                                          : "The argument /x is not known!\n"
                                            "Type 'uptime /?' to get help.\n";
    EXPECT_EQ(result.out, expected) << c.lang;
    // An exit code of -1 reaches the parent as its low byte, 255.
    EXPECT_EQ(result.status, 255) << c.lang;
  }
}

}  // namespace
