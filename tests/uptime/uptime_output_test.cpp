// The span since the boot, broken down on the calendar and printed in the
// three forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "saved_log_dir.h"
#include "uptime_output.h"
#include "uptime_runs.h"

// Follows a span of seconds from subtraction to printed text. ElapsedSince gives the span,
// BreakDownUptime splits it into years to seconds, and ExpandUserFormat puts those numbers into a
// user's format; each is tested alone. The last test then runs the whole program against saved
// logs and compares its output and exit status. The equality and stream operators let the test
// macros compare breakdowns and show them on failure.
bool operator==(const UptimeBreakdown& a, const UptimeBreakdown& b) {
  return a.years == b.years && a.days == b.days && a.hours == b.hours && a.minutes == b.minutes &&
         a.seconds == b.seconds;
}

std::ostream& operator<<(std::ostream& out, const UptimeBreakdown& u) {
  return out << u.years << "y " << u.days << "d " << u.hours << ":" << u.minutes << ":"
             << u.seconds;
}

namespace {

constexpr long long kDay = 86400;

TEST(BreakDownUptime, CountsYearsAsTheCalendarFrom1970Does) {
  // Years are used up from 1970 on, each with its own length. 1095 days less 365 for 1970 and 365
  // for 1971 leave 365, one short of the leap year 1972, hence 2 years and 365 days. The largest
  // signed 32-bit span is 24855 days and 11647 seconds; 68 years with 17 leap days take 24837
  // days, leaving 18 days and 3:14:07.
  const struct {
    long long seconds;
    UptimeBreakdown expected;
  } cases[] = {
      {0, {0, 0, 0, 0, 0}},
      {59, {0, 0, 0, 0, 59}},
      {5 * 3600, {0, 0, 5, 0, 0}},
      {kDay - 1, {0, 0, 23, 59, 59}},
      {kDay, {0, 1, 0, 0, 0}},
      {kDay + 2 * 3600 + 3 * 60 + 4, {0, 1, 2, 3, 4}},
      {364 * kDay, {0, 364, 0, 0, 0}},
      {365 * kDay, {1, 0, 0, 0, 0}},       // 31536000
      {1095 * kDay, {2, 365, 0, 0, 0}},    // 1972 has 366 days
      {1096 * kDay, {3, 0, 0, 0, 0}},      // 94694400
      {0x7FFFFFFFLL, {68, 18, 3, 14, 7}},  // the largest signed 32-bit span
      {-1, {0, 0, 0, 0, 0}},               // clock set back before the boot
      {-100 * kDay, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(BreakDownUptime(c.seconds), c.expected) << c.seconds;
}

TEST(ElapsedSince, TakesTheRecordTimeAsUnsignedSoItHoldsAfter2038) {
  // Read as signed, 0x80000000 would be negative and the span 2^32 seconds too long.
  EXPECT_EQ(ElapsedSince(0x80000000u, 0x80000000LL + 90), 90);  // booted 2038-01-19 03:14:08
  EXPECT_EQ(ElapsedSince(0xFFFFFF00u, 0x100000000LL), 256);
  // A negative span is handed on as it is; BreakDownUptime is what turns it into zeros.
  EXPECT_EQ(ElapsedSince(1000, 900), -100);
}

// The returned length is that of the full expansion, even when it exceeds the capacity, so it is
// limited before the resize cuts off the unused tail.
std::string Expand(const char* format, const UptimeBreakdown& uptime, std::size_t capacity = 4096) {
  std::string out(capacity, '\0');
  const std::size_t length = ExpandUserFormat(format, uptime, out.data(), capacity);
  out.resize(std::min(length, capacity));
  return out;
}

TEST(ExpandUserFormat, EachSequenceAndEveryOtherCharacter) {
  const UptimeBreakdown u{0, 1, 2, 3, 4};
  const UptimeBreakdown big{68, 365, 23, 59, 59};
  // Text is taken from left to right. In "%%D" the pair gives one percent sign and leaves D as
  // plain text. An unknown pair does not swallow its second character: in "%\\t" the percent sign
  // stays and the backslash still starts a tab.
  const struct {
    const char* format;
    UptimeBreakdown uptime;
    std::string expected;
  } cases[] = {
      {"", u, ""},
      {"%Y+%D %H:%M:%S", u, "0+1 2:3:4"},
      {"%Y %D %H %M %S", big, "68 365 23 59 59"},
      {"100%%", u, "100%"},
      {"%x", u, "%x"},
      {"%y %d %h %m %s", u, "%y %d %h %m %s"},  // lower case is no sequence
      {"50%", u, "50%"},
      {"%", u, "%"},
      {"%%%", u, "%%"},
      {"%%D", u, "%D"},
      {"a\\tb", u, "a\tb"},
      {"\\n\\r\\\\", u, std::string("\n\r\\")},
      {"\\q", u, "\\q"},
      {"\\N", u, "\\N"},
      {"end\\", u, "end\\"},
      {"\\\\n", u, "\\n"},
      {"\\%D", u, "\\1"},
      {"%\\t", u, "%\t"},
      {"%s %d", u, "%s %d"},  // never handed to a formatted-output routine
      {"\xE4\x81", u, "\xE4\x81"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Expand(c.format, c.uptime), c.expected) << c.format;
    // With no buffer and a capacity of 0 the call only measures.
    EXPECT_EQ(ExpandUserFormat(c.format, c.uptime, nullptr, 0), c.expected.size()) << c.format;
  }
}

TEST(ExpandUserFormat, NeverWritesPastItsCapacity) {
  const UptimeBreakdown u{68, 365, 23, 59, 59};
  std::string format;
  for (int i = 0; i < 1000; ++i) format += "%D";
  // The 1000 sequences expand to "365" each, 3000 characters for a capacity of 1500. The eight '#'
  // behind it show whether anything was written too far.
  std::string out(1500 + 8, '#');
  const std::size_t length = ExpandUserFormat(format.c_str(), u, out.data(), 1500);
  EXPECT_EQ(length, 3000u);
  EXPECT_EQ(out.substr(1500), "########");
}

struct FormCase {
  const char* lang;
  std::vector<std::string> arguments;
  std::string out;
};

TEST(PrintUptime, TheThreeFormsInBothLanguages) {
  SavedLogDir logs;
  // The span is 366 days and 5:03:02. The first year takes 365 days, which leaves 1 year and 1
  // day.
  logs.Add("PC1", "1 " + std::to_string(kFixedNow - (365 + 1) * kDay - 5 * 3600 - 3 * 60 - 2) +
                      " info 6009 EventLog\n");
  // A record one hour ahead of the clock gives a negative span, printed as zeros.
  logs.Add("FUTURE", "1 " + std::to_string(kFixedNow + 3600) + " info 6009 EventLog\n");
  std::string many_days;
  for (int i = 0; i < 60000; ++i) many_days += "%D";  // one argument may hold 128 KiB
  std::string expanded_days;
  for (int i = 0; i < 60000; ++i) expanded_days += "1";
  std::string long_format, long_expansion;  // 100,000 bytes of text and sequences
  // Ten bytes become seven per round. The closing backslash meets the next round's 'a', which
  // forms no escape, so both stay.
  for (int i = 0; i < 10000; ++i) long_format += "ab%%\\t%S:\\";
  for (int i = 0; i < 10000; ++i) long_expansion += "ab%\t2:\\";

  const FormCase cases[] = {
      {"en_US.UTF-8",
       {"/s", "PC1"},
       "Up time: 1 years, 1 days, 5 hours, 3 minutes, and 2 seconds.\n"},
      {"de_DE.UTF-8",
       {"/s", "PC1"},
       "Laufzeit: 1 Jahre, 1 Tage, 5 Stunden, 3 Minuten und 2 Sekunden.\n"},
      {"en_US.UTF-8", {"/a", "/s", "PC1"}, "1 years\n1 days\n5 hours\n3 minutes\n2 seconds\n"},
      {"de_AT.UTF-8", {"/a", "/s", "PC1"}, "1 Jahre\n1 Tage\n5 Stunden\n3 Minuten\n2 Sekunden\n"},
      {"en_US.UTF-8", {"/s", "PC1", "/f", "%Y+%D %H:%M:%S"}, "1+1 5:3:2"},
      {"de_DE.UTF-8", {"/s", "PC1", "/f", "%%Y=%Y\\n"}, "%Y=1\n"},
      {"en_US.UTF-8", {"/s", "PC1", "/f", ""}, ""},
      {"en_US.UTF-8", {"/s", "PC1", "/f", many_days}, expanded_days},
      {"en_US.UTF-8", {"/s", "PC1", "/f", long_format}, long_expansion},
      {"en_US.UTF-8",
       {"/s", "FUTURE"},
       "Up time: 0 years, 0 days, 0 hours, 0 minutes, and 0 seconds.\n"},
  };
  for (const FormCase& c : cases) {
    UptimeRun run;
    run.lang = c.lang;
    run.eventlog_dir = logs.path();
    const ProgramResult result = RunUptime(run, c.arguments);
    // A plain comparison keeps the very long outputs out of a failure message, which shows the
    // size and the first 80 bytes instead.
    EXPECT_TRUE(result.out == c.out)
        << c.lang << " " << c.arguments.back().substr(0, 20) << ": got " << result.out.size()
        << " bytes: " << result.out.substr(0, 80);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
