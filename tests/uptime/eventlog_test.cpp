// The event log stand-in as a caller of the platform's interface sees it:
// read semantics, the layout of the records handed out, and which names
// may reach a saved log.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "evt_fixture.h"
#include "evt_format.h"
#include "event_log.h"
#include "evt_image.h"
#include "saved_log_dir.h"
#include "saved_logs.h"
#include "walk_through_change.h"

namespace {

// Calls the event log functions directly on saved logs that the tests write, well-formed or
// damaged on purpose, and looks at the bytes and error codes that come back. The fixture points
// EVENTLOG_DIR at its own folder, where a log added as PC1 is opened by that name. Backward reads
// come in two kinds: sequential, from the newest record on, where the handle keeps the place, and
// by seeking to a record number. The fixture's buffer and counts are shared by a test's reads, so
// results must be checked before the next one.
constexpr DWORD kBackwardsFromNewest = EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ;
// A seek names its first record itself, so the place the handle has from earlier reads does not
// matter.
constexpr DWORD kSeekBackwards = EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ;

// Gives a test its own log folder, one handle that is closed at the end and a buffer for reads.
// The folder is found through the environment, so the variable must be set before a log is opened.
class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("EVENTLOG_DIR", logs_.path().c_str(), 1); }
  void TearDown() override {
    // Closes what a test left open, also after a failed ASSERT. A test that closes log_ itself
    // must set it to null or open another log into it.
    if (log_ != nullptr) CloseEventLog(log_);
    unsetenv("EVENTLOG_DIR");
  }

  // Replaces the PC1 log and the handle in log_ without closing an earlier one; the caller has to
  // do that first.
  HANDLE Open(const std::string& records, bool wrapped = false) {
    logs_.Add("PC1", records, wrapped);
    log_ = OpenEventLogA("\\\\PC1", "System");
    return log_;
  }

  // Opens a log of the records and reads each, newest first, into buffer_
  // for `check`.
  void ReadEach(const std::vector<evt::RecordFields>& records,
                const std::function<void(DWORD number)>& check) {
    logs_.AddBytes("PC1", evt::BuildImage(records));
    log_ = OpenEventLogA("PC1", "System");
    ASSERT_NE(log_, nullptr);
    // Relies on the records being numbered from 1 in the order of the vector. The count is
    // unsigned, so the loop has to end at 1 and cannot wait for a value below 0.
    for (DWORD n = static_cast<DWORD>(records.size()); n >= 1; --n) {
      // More records than the one asked for may fit the buffer; the one asked for comes first, and
      // the checks look at that one.
      ASSERT_TRUE(ReadEventLogA(log_, kSeekBackwards, n, buffer_, sizeof buffer_, &read_, &needed_))
          << n;
      check(n);
    }
  }

  SavedLogDir logs_;
  HANDLE log_ = nullptr;
  unsigned char buffer_[4096] = {};
  DWORD read_ = 0;
  DWORD needed_ = 0;
};

// Copies the head out rather than casting the pointer, as a record may start at a place in the
// byte buffer that is not aligned for the structure.
EVENTLOGRECORD Head(const unsigned char* record) {
  EVENTLOGRECORD head;
  std::memcpy(&head, record, sizeof head);
  return head;
}

TEST_F(EventLogTest, ReadsFailAsThePlatformDocuments) {
  // The middle record is 2000 bytes long, so a buffer of 1024 is too small for it while it would
  // do for its neighbours.
  ASSERT_NE(Open("1 100 info 1 A\n2 200 info 2 B 2000\n3 300 info 3 C\n"), nullptr);
  const struct {
    const char* name;
    DWORD flags;
    DWORD number;
    DWORD size;
    DWORD error;
    DWORD needed;
  } cases[] = {
      {"no room at all, first read", kSeekBackwards, 2, 0, ERROR_INSUFFICIENT_BUFFER, 2000},
      {"record larger than the buffer", kSeekBackwards, 2, 1024, ERROR_INSUFFICIENT_BUFFER, 2000},
      {"before the oldest record", kSeekBackwards, 0, 1024, ERROR_HANDLE_EOF, 0},
      {"after the newest record", kSeekBackwards, 4, 1024, ERROR_HANDLE_EOF, 0},
      {"no direction", EVENTLOG_SEEK_READ, 2, 1024, ERROR_INVALID_PARAMETER, 0},
      {"both ways of reading", EVENTLOG_SEEK_READ | kBackwardsFromNewest, 2, 1024,
       ERROR_INVALID_PARAMETER, 0},
  };
  for (const auto& c : cases) {
    // A value no case expects, so a call that fails without setting the needed size is noticed.
    // For bad flags the size is left unchecked.
    needed_ = 12345;
    EXPECT_FALSE(ReadEventLogA(log_, c.flags, c.number, buffer_, c.size, &read_, &needed_))
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    if (c.error != ERROR_INVALID_PARAMETER) {
      EXPECT_EQ(needed_, c.needed) << c.name;
    }
  }
  // The address of an ordinary variable is not a handle that was handed out, and the call must
  // tell the two apart.
  EXPECT_FALSE(ReadEventLogA(&read_, kBackwardsFromNewest, 0, buffer_, 1024, &read_, &needed_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(EventLogTest, AReadDeliversWholeRecordsAsManyAsFitAndGoesOnFromThere) {
  ASSERT_NE(Open("1 100 info 1 A 100\n2 200 info 2 B 100\n3 300 info 3 C 100\n"), nullptr);
  // Two records of 100 bytes fit into 250 and a third would not; the 50 bytes left over stay
  // unused, as no part of a record is delivered.
  ASSERT_TRUE(ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, 250, &read_, &needed_));
  EXPECT_EQ(read_, 200u);
  EXPECT_EQ(Head(buffer_).RecordNumber, 3u);
  EXPECT_EQ(Head(buffer_ + 100).RecordNumber, 2u);
  // The number 0 is passed again, yet the read goes on with record 1: the handle remembers the
  // place, not the caller.
  ASSERT_TRUE(ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, 250, &read_, &needed_));
  EXPECT_EQ(read_, 100u);
  EXPECT_EQ(Head(buffer_).RecordNumber, 1u);
  EXPECT_FALSE(ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, 250, &read_, &needed_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
}

TEST_F(EventLogTest, RecordsComeInTheAnsiLayout) {
  evt::RecordFields record;
  record.number = 5;
  record.time_generated = 1000;
  record.time_written = 1001;
  record.event_id = 0x80001779;
  record.event_type = EVENTLOG_INFORMATION_TYPE;
  record.category = 3;
  record.source = "EventLog";
  // The literal is split because c is a hex digit and would otherwise be taken into the escape
  // before it.
  record.computer =
      "K\xC3\xBC"
      "che";  // Küche
  record.strings = {"5.01",
                    "Gr\xC3\xBC\xC3\x9F"
                    "e \xE2\x82\xAC \xE2\x98\x83"};  // Grüße € ☃
  record.data = {1, 2, 3};
  logs_.AddBytes("PC1", evt::BuildImage({record}));
  log_ = OpenEventLogA("PC1", "System");
  ASSERT_NE(log_, nullptr);
  ASSERT_TRUE(
      ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, sizeof buffer_, &read_, &needed_));

  const EVENTLOGRECORD head = Head(buffer_);
  EXPECT_EQ(head.Length, read_);
  EXPECT_EQ(head.Length % 4, 0u);
  EXPECT_EQ(head.Reserved, 0x654C664Cu);
  EXPECT_EQ(head.RecordNumber, 5u);
  EXPECT_EQ(head.TimeGenerated, 1000u);
  EXPECT_EQ(head.TimeWritten, 1001u);
  EXPECT_EQ(head.EventID, 0x80001779u);
  EXPECT_EQ(head.EventType, EVENTLOG_INFORMATION_TYPE);
  EXPECT_EQ(head.NumStrings, 2);
  EXPECT_EQ(head.EventCategory, 3);
  const char* names = reinterpret_cast<const char*>(buffer_ + 56);
  EXPECT_STREQ(names, "EventLog");
  // 9 is the 8 letters of EventLog and their NUL: the computer name follows without a gap, in
  // Windows-1252, where FC is one byte.
  EXPECT_STREQ(names + 9,
               "K\xFC"
               "che");
  const char* strings = reinterpret_cast<const char*>(buffer_ + head.StringOffset);
  EXPECT_STREQ(strings, "5.01");
  // The euro sign has a byte in the code page, 80; the snowman has none and becomes '?'.
  EXPECT_STREQ(strings + 5,
               "Gr\xFC\xDF"
               "e \x80 ?");
  EXPECT_EQ(head.DataLength, 3u);
  EXPECT_EQ(std::memcmp(buffer_ + head.DataOffset, "\1\2\3", 3), 0);
  EXPECT_EQ(evt::Load32(buffer_ + head.Length - 4), head.Length);
}

// Plain ASCII is converted a group of units at a time: a character that is
// not, or a text's end, at every place in and around a group, with the
// record's end right after the last text.
TEST_F(EventLogTest, TextsConvertAlikeWhereverTheirCharactersFall) {
  const struct {
    const char* utf8;
    char ansi;
  } others[] = {{"\xC3\xBC", '\xFC'}, {"\xE2\x98\x83", '?'}, {"\xF0\x9F\x98\x80", '?'}};
  const std::string plain = "abcdefghijklmnopqrs";
  std::vector<evt::RecordFields> records;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length <= plain.size(); ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const auto& other : others) {
        // at == length: the text is plain to its end.
        std::string text = plain.substr(0, length);
        std::string ansi = text;
        if (at < length) {
          text.replace(at, 1, other.utf8);
          // The replacement takes two to four bytes in UTF-8 but one in the result, so the
          // expected text keeps its length and the NULs fall where they would in plain text.
          ansi[at] = other.ansi;
        }
        evt::RecordFields record;
        record.number = static_cast<std::uint32_t>(records.size() + 1);
        record.source = text;
        record.computer = text;
        // The same text fills all four places of the record, so it is tried at different distances
        // from the record's start and end.
        record.strings = {text, text};
        records.push_back(record);
        expected.push_back(ansi);
        // Without a replaced character the three rounds would build the same record, so one is
        // enough.
        if (at == length) break;
      }
    }
  }
  ReadEach(records, [&](DWORD n) {
    const EVENTLOGRECORD head = Head(buffer_);
    const std::string& ansi = expected[n - 1];
    const char* names = reinterpret_cast<const char*>(buffer_ + 56);
    const char* strings = reinterpret_cast<const char*>(buffer_ + head.StringOffset);
    EXPECT_EQ(names, ansi) << n;
    EXPECT_EQ(names + ansi.size() + 1, ansi) << n;
    EXPECT_EQ(strings, ansi) << n;
    EXPECT_EQ(strings + ansi.size() + 1, ansi) << n;
    // The two names end at 56 + 2 * (length + 1), and the strings start at the next multiple of 4:
    // for 2 characters the names end at 62 and the strings start at 64.
    EXPECT_EQ(head.StringOffset,
              evt::RoundUp4(static_cast<std::uint32_t>(56 + 2 * (ansi.size() + 1))));
  });
}

// A record's strings are converted together while they are plain ASCII:
// every string's end, and a character that is not plain, at every place in
// and around the groups of units, the last of which overlaps the one
// before it.
TEST_F(EventLogTest, StringsConvertAlikeWhereverTheirEndsFall) {
  std::vector<evt::RecordFields> records;
  std::vector<std::vector<std::string>> expected;
  for (std::size_t first = 0; first <= 34; ++first) {
    // The step goes through 1, 2 and 3 with the first length, which keeps the number of records
    // down without dropping a second length altogether.
    for (std::size_t second = 0; second <= 34; second += 1 + first % 3) {
      evt::RecordFields record;
      record.number = static_cast<std::uint32_t>(records.size() + 1);
      record.source = "S";
      record.computer = "PC1";
      // An odd second length puts a character that is not ASCII into the last string, so plain and
      // mixed records both occur.
      const std::string last = second % 2 == 0 ? "x" : "\xC3\xBCx";  // üx
      record.strings = {std::string(first, 'a'), std::string(second, 'b'), "", last};
      records.push_back(record);
      expected.push_back(
          {std::string(first, 'a'), std::string(second, 'b'), "", second % 2 == 0 ? "x" : "\xFCx"});
    }
  }
  ReadEach(records, [&](DWORD n) {
    const EVENTLOGRECORD head = Head(buffer_);
    const char* text = reinterpret_cast<const char*>(buffer_ + head.StringOffset);
    for (const std::string& ansi : expected[n - 1]) {
      EXPECT_EQ(text, ansi) << n;
      // Steps over the text and its NUL; an empty string still takes one byte, so the third text
      // moves on by 1.
      text += ansi.size() + 1;
    }
    // The data must start right behind the last NUL, with no padding between them.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(text), buffer_ + head.DataOffset) << n;
  });
}

TEST_F(EventLogTest, AWrappedLogReadsLikeTheSameRecordsInARow) {
  const std::string records =
      "10 100 info 1 A 120\n11 200 warning 2 B 72\n12 300 error 3 C 200\n13 400 info 4 D 96\n14 "
      "500 info 5 E 76\n";
  std::vector<std::vector<unsigned char>> straight, wrapped;
  for (bool wrap : {false, true}) {
    ASSERT_NE(Open(records, wrap), nullptr);
    auto& seen = wrap ? wrapped : straight;
    // Each record is asked for by its number, down to 10, the oldest, so the result does not
    // depend on how many fit one read.
    for (DWORD n = 14; n >= 10; --n) {
      ASSERT_TRUE(ReadEventLogA(log_, kSeekBackwards, n, buffer_, 1024, &read_, &needed_)) << n;
      // Keeps the first record alone, by its own length: the read may have brought older ones
      // behind it.
      seen.emplace_back(buffer_, buffer_ + Head(buffer_).Length);
    }
    // Open would overwrite the handle, and the null keeps TearDown from closing it a second time.
    CloseEventLog(log_);
    log_ = nullptr;
  }
  EXPECT_EQ(straight, wrapped);
}

// Reads hand out records converted by earlier reads; whatever came before,
// a read must give exactly what it gives on a handle of its own.
TEST_F(EventLogTest, AReadGivesTheSameWhateverTheReadsBeforeIt) {
  // Lengths from 76 to 2000 bytes in a wrapped log, so reads differ in how many records fit, and
  // the big one in the middle can end a read early.
  ASSERT_NE(Open("1 100 info 1 A 100\n2 200 info 2 B 76\n3 300 info 3 C 2000\n4 400 info 4 D 92\n"
                 "5 500 info 5 E 100\n6 600 info 6 F 80\n7 700 info 7 G 120\n8 800 info 8 H 76\n",
                 true),
            nullptr);
  constexpr DWORD kSeekForwards = EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ;
  // The order mixes steady walks with jumps, changes of direction, repeated numbers, a buffer one
  // byte too small (75 for a record of 76) and a number past the newest, 9.
  const struct {
    DWORD flags;
    DWORD number;
    DWORD size;
  } reads[] = {
      {kSeekBackwards, 8, 250},  {kSeekBackwards, 7, 250},  {kSeekBackwards, 6, 250},
      {kSeekBackwards, 5, 250},  {kSeekBackwards, 4, 250},  {kSeekBackwards, 3, 250},
      {kSeekBackwards, 3, 2000}, {kSeekBackwards, 3, 4096}, {kSeekBackwards, 2, 100},
      {kSeekBackwards, 2, 75},   {kSeekBackwards, 1, 1024}, {kSeekForwards, 1, 300},
      {kSeekForwards, 2, 300},   {kSeekForwards, 4, 100},   {kSeekForwards, 5, 4096},
      {kSeekBackwards, 8, 4096}, {kSeekBackwards, 7, 180},  {kSeekBackwards, 6, 4096},
      {kSeekBackwards, 9, 1024}, {kSeekBackwards, 6, 80},   {kSeekForwards, 7, 1024},
  };
  HANDLE walking = log_;
  for (const auto& r : reads) {
    unsigned char alone[4096] = {};
    DWORD alone_read = 0, alone_needed = 0;
    // A new handle has no earlier reads, which makes its answer the yardstick for the one kept
    // open.
    HANDLE fresh = OpenEventLogA("PC1", "System");
    ASSERT_NE(fresh, nullptr);
    const BOOL alone_ok =
        ReadEventLogA(fresh, r.flags, r.number, alone, r.size, &alone_read, &alone_needed);
    // Taken before the close, which may set the last error itself.
    const DWORD alone_error = alone_ok ? 0 : GetLastError();
    CloseEventLog(fresh);

    SCOPED_TRACE(::testing::Message() << "read at " << r.number << " into " << r.size);
    const BOOL ok = ReadEventLogA(walking, r.flags, r.number, buffer_, r.size, &read_, &needed_);
    EXPECT_EQ(ok, alone_ok);
    if (!ok) {
      EXPECT_EQ(GetLastError(), alone_error);
    }
    EXPECT_EQ(needed_, alone_needed);
    ASSERT_EQ(read_, alone_read);
    EXPECT_EQ(std::memcmp(buffer_, alone, read_), 0);
  }
}

TEST_F(EventLogTest, OnlyPlainComputerNamesReachASavedLog) {
  logs_.Add("PC1", "1 100 info 6009 EventLog\n");
  // This log exists, so the refusal of its name below comes from the name and not from a file that
  // is not there.
  logs_.Add(".hidden", "1 100 info 6009 EventLog\n");
  for (const char* name : {"..", ".", "...", "../x", "..\\x", "/etc/passwd", ".hidden", "a/b",
                           "PC1 ", "PC1*", "\\\\\\\\PC1", "\\PC1"}) {
    // The prefix adds two backslashes, so the last two names reach the call with six and with
    // three.
    const std::string server = std::string("\\\\") + name;
    HANDLE log = OpenEventLogA(server.c_str(), "System");
    EXPECT_EQ(log, nullptr) << name;
    if (log != nullptr) CloseEventLog(log);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE)) << name;
  }
  HANDLE log = OpenEventLogA("\\\\pC1", "System");
  EXPECT_NE(log, nullptr);
  EXPECT_TRUE(CloseEventLog(log));
  // A closed handle must be known as closed: the second close is answered as for an invalid
  // handle.
  EXPECT_FALSE(CloseEventLog(log));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// One rule for every server of the event log calls (this build's, and the
// provider that serves saved logs to uptime.exe under Wine).
TEST(ThisComputer, IsNoNameItsOwnNameOrALoopbackName) {
  const struct {
    const char* server;
    const char* computer;
    bool is_this;
  } cases[] = {{nullptr, "", true},
               {"", "", true},
               {"\\\\", "", true},
               {"\\\\wks01", "wks01", true},
               {"WKS01", "WKS01", true},
               {"\\\\localhost", "localhost", true},
               {"LocalHost", "LocalHost", true},
               {"127.0.0.1", "127.0.0.1", true},
               {"::1", "::1", true},
               {"wks0", "wks0", false},
               {"wks01.example.org", "wks01.example.org", false},
               {"127.0.0.2", "127.0.0.2", false},
               {"\\\\\\\\", "", true},
               {"\\\\\\\\wks01", "wks01", true},
               {"\\\\\\\\localhost", "localhost", true},
               {"\\\\\\\\wks02", "wks02", false},
               {"\\\\\\\\\\\\wks01", "\\\\wks01", false},
               {"\\wks01", "\\wks01", false},
               {" localhost", " localhost", false}};
  for (const auto& c : cases) {
    const std::string shown = c.server != nullptr ? c.server : "(none)";
    // Two backslashes are taken off, and then two more if they are there: four in front of wks01
    // leave the bare name, six leave two, and a single one is kept. Nothing else is trimmed, so a
    // name with a leading blank stays a different name.
    const std::string computer = ComputerOf(c.server);
    EXPECT_EQ(computer, c.computer) << shown;
    EXPECT_EQ(IsThisComputer(computer, "wks01"), c.is_this) << shown;
  }
  // A host whose name is unknown is still this computer by no name.
  EXPECT_TRUE(IsThisComputer("", ""));
  EXPECT_FALSE(IsThisComputer("wks01", ""));
}

// uptime /s NAME and /s \\NAME (the server names \\NAME and \\\\NAME) open
// the same log: this computer's, or a saved one; the newest record's
// number tells which.
TEST_F(EventLogTest, BothFormsOfANameOpenTheSameLog) {
  logs_.Add("PC1", "7 100 info 6009 EventLog\n");
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  for (const std::string& name : {std::string("PC1"), std::string("pc1"), std::string("localhost"),
                                  std::string("127.0.0.1"), std::string(host)}) {
    DWORD newest[2] = {};
    DWORD error[2] = {};
    for (int form = 0; form < 2; ++form) {
      const std::string server = (form == 0 ? "\\\\" : "\\\\\\\\") + name;
      // Without the reset a call that succeeds could leave an older error in place, and the two
      // forms would seem to differ.
      SetLastError(ERROR_SUCCESS);
      HANDLE log = OpenEventLogA(server.c_str(), "System");
      error[form] = GetLastError();
      if (log == nullptr) continue;
      if (ReadEventLogA(log, kBackwardsFromNewest, 0, buffer_, sizeof buffer_, &read_, &needed_))
        newest[form] = Head(buffer_).RecordNumber;
      CloseEventLog(log);
    }
    EXPECT_EQ(newest[1], newest[0]) << name;
    EXPECT_EQ(error[1], error[0]) << name;
    // Two failures would also be alike, so the saved log must really have been read. For this
    // computer's own names the number is not known beforehand and only has to be the same.
    if (name == "PC1" || name == "pc1") {
      EXPECT_EQ(newest[0], 7u) << name;
    }
  }
}

// The record number of the newest record tells which file was read.
TEST_F(EventLogTest, TheExactNameIsTakenBeforeOneInAnotherCase) {
  logs_.Add("PC1", "1 100 info 6009 EventLog\n");
  logs_.Add("pc1", "2 100 info 6009 EventLog\n");
  logs_.Add("Pc1", "3 100 info 6009 EventLog\n");
  // For pC1 the file PC1 wins, since P (0x50) and C (0x43) come before p (0x70) and c (0x63) in
  // byte order.
  const struct {
    const char* asked;
    DWORD newest;
  } cases[] = {
      {"pc1", 2}, {"PC1", 1}, {"Pc1", 3}, {"pC1", 1} /* no exact match: the first in byte order */};
  for (const auto& c : cases) {
    HANDLE log = OpenEventLogA(c.asked, "System");
    ASSERT_NE(log, nullptr) << c.asked;
    EXPECT_TRUE(
        ReadEventLogA(log, kBackwardsFromNewest, 0, buffer_, sizeof buffer_, &read_, &needed_));
    EXPECT_EQ(Head(buffer_).RecordNumber, c.newest) << c.asked;
    CloseEventLog(log);
  }
}

// In a folder that may be entered but not listed (mode 711), the exact name
// is still found, and a log that may not be read is refused as the platform
// refuses it. Tried by a user other than root, whom no mode keeps out.
TEST_F(EventLogTest, AFolderThatCannotBeListedServesTheExactName) {
  logs_.Add("PC1", "1 100 info 6009 EventLog\n");
  logs_.Add("LOCKED", "1 100 info 6009 EventLog\n");
  // Mode 0 takes the read right from the file itself; the folder keeps its x bit below, so a path
  // in it can still be reached by name.
  ASSERT_EQ(chmod((logs_.path() + "/LOCKED.evt").c_str(), 0), 0);
  ASSERT_EQ(chmod(logs_.path().c_str(), 0711), 0);
  const struct {
    const char* computer;
    DWORD error;  // ERROR_SUCCESS: opened
  } cases[] = {{"PC1", ERROR_SUCCESS}, {"LOCKED", ERROR_ACCESS_DENIED}};
  for (const auto& c : cases) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The change of user cannot be taken back, so it is left to a child process, which sends the
    // error code through the pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      // The group goes first: once the user is no longer root, the process may not change its
      // group.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      HANDLE log = OpenEventLogA(c.computer, "System");
      const DWORD error = log != nullptr ? ERROR_SUCCESS : GetLastError();
      if (log != nullptr) CloseEventLog(log);
      // _exit ends the child without running the test program's own clean-up a second time. Status
      // 2 means the change of user failed, 3 that the write did.
      _exit(write(report[1], &error, sizeof error) == sizeof error ? 0 : 3);
    }
    // The parent must give up its write end, or the read below would wait forever for a child that
    // ends without writing.
    close(report[1]);
    DWORD error = 0xFFFFFFFF;
    const bool reported = read(report[0], &error, sizeof error) == sizeof error;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(reported) << c.computer << ": the child could not become another user (status "
                          << status << ")";
    EXPECT_EQ(error, c.error) << c.computer;
  }
  chmod(logs_.path().c_str(), 0700);
}

// Anything but a regular file is refused at open, at once: a FIFO without
// a writer would block a read-only open, a device would be read forever.
TEST_F(EventLogTest, OnlyARegularFileIsALog) {
  const std::string fifo = logs_.path() + "/FIFO.evt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir((logs_.path() + "/DIR.evt").c_str(), 0700), 0);
  // The open must judge what the link leads to, a device, and not the link.
  ASSERT_EQ(symlink("/dev/zero", (logs_.path() + "/DEVICE.evt").c_str()), 0);
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = logs_.path() + "/SOCKET.evt";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"FIFO", "DIR", "DEVICE", "SOCKET"}) {
    HANDLE log = OpenEventLogA(name, "System");
    EXPECT_EQ(log, nullptr) << name;
    if (log != nullptr) CloseEventLog(log);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << name;
  }
  close(server);
}

// The log changes between two reads of one handle. Every read still hands
// out whole records, each the next in the walk; the walk ends at the
// oldest record or with the error for a damaged log, never with a signal.
TEST_F(EventLogTest, ALogThatChangesWhileItIsReadFailsAsCorruptOrReadsOn) {
  std::string lines;
  // The record number is also its time. 3000 records of 100 bytes make about 300 kB, so a cut to
  // 100 kB falls well inside the records.
  for (int n = 1; n <= 3000; ++n)
    lines += std::to_string(n) + " " + std::to_string(n) + " info 7 Srv 100\n";
  const std::string path = logs_.path() + "/PC1.evt";
  // Each change comes with the error the walk may end in. Growth moves no record, so that walk can
  // run on to the oldest one and its normal end.
  WalkThroughChanges(
      "PC1", 3000, 1, [&] { logs_.Add("PC1", lines); },
      {
          {"cut to 100 kB", [&] { ASSERT_EQ(truncate(path.c_str(), 100000), 0); },
           ERROR_EVENTLOG_FILE_CORRUPT},
          {"cut to nothing", [&] { ASSERT_EQ(truncate(path.c_str(), 0), 0); },
           ERROR_EVENTLOG_FILE_CORRUPT},
          {"rewritten shorter", [&] { logs_.Add("PC1", "1 100 info 6009 EventLog\n"); },
           ERROR_EVENTLOG_FILE_CORRUPT},
          {"grown",
           [&] {
             std::FILE* file = std::fopen(path.c_str(), "ab");
             ASSERT_NE(file, nullptr);
             for (int i = 0; i < 100000; ++i) std::fputc('x', file);
             std::fclose(file);
           },
           ERROR_HANDLE_EOF},
      });
}

// Record numbers run on from 0xFFFFFFFF to 0; every one is a record's.
TEST_F(EventLogTest, RecordNumbersRunOnPastTheLargest) {
  ASSERT_NE(
      Open("4294967294 100 info 1 A\n4294967295 200 info 2 B\n0 300 info 3 C\n1 400 info 4 D\n"),
      nullptr);
  const DWORD backwards[] = {1, 0, 4294967295u, 4294967294u};
  // A record takes at least 56 bytes, so two cannot fit into 100 and a read yields a single one.
  for (DWORD number : backwards) {
    ASSERT_TRUE(ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, 100, &read_, &needed_))
        << number;
    EXPECT_EQ(Head(buffer_).RecordNumber, number);
  }
  EXPECT_FALSE(ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, 100, &read_, &needed_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  constexpr DWORD kSeekForwards = EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ;
  ASSERT_TRUE(
      ReadEventLogA(log_, kSeekForwards, 4294967295u, buffer_, sizeof buffer_, &read_, &needed_));
  EXPECT_EQ(Head(buffer_).RecordNumber, 4294967295u);
  // The next record in the buffer starts where the first ends by its own length; after 4294967295
  // comes 0.
  EXPECT_EQ(Head(buffer_ + Head(buffer_).Length).RecordNumber, 0u);
  // 2 lies past the newest number, 1, although it is smaller than the oldest, 4294967294: the
  // range has to be judged from the oldest on, modulo 2^32.
  EXPECT_FALSE(ReadEventLogA(log_, kSeekForwards, 2, buffer_, sizeof buffer_, &read_, &needed_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  CloseEventLog(log_);

  // With a single record of the largest number, the number after the newest is 0, which must not
  // make the log look empty.
  ASSERT_NE(Open("4294967295 200 info 6009 EventLog\n"), nullptr);
  ASSERT_TRUE(
      ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_, sizeof buffer_, &read_, &needed_));
  EXPECT_EQ(Head(buffer_).RecordNumber, 4294967295u);
}

TEST_F(EventLogTest, EveryTruncationOfALogFailsCleanlyOrReadsWholeRecords) {
  logs_.Add("FULL", "1 100 info 6009 EventLog\n2 200 info 7 Srv\n3 300 info 8 Srv 200\n");
  std::FILE* file = std::fopen((logs_.path() + "/FULL.evt").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<unsigned char> image(4096);
  image.resize(std::fread(image.data(), 1, image.size(), file));
  std::fclose(file);

  for (std::size_t size = 0; size < image.size(); ++size) {
    logs_.AddBytes(
        "CUT", std::vector<unsigned char>(image.begin(), image.begin() + static_cast<long>(size)));
    HANDLE log = OpenEventLogA("CUT", "System");
    if (log == nullptr) {
      // A refusal is a right answer as long as it names the damaged log as the reason.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << size;
      continue;
    }
    // A prefix that still opens must hand out only well-formed records.
    while (ReadEventLogA(log, kBackwardsFromNewest, 0, buffer_, 1024, &read_, &needed_)) {
      EXPECT_EQ(Head(buffer_).Length, read_) << size;
    }
    CloseEventLog(log);
  }
}

// Damage of one kind each to a log of three records: whether it opens, and
// what a read of each record then yields. Only the damaged record fails;
// the others are still found from either end. Nothing is read past the bytes.
TEST_F(EventLogTest, DamagedLogsFailAsCorruptWhereTheDamageIs) {
  std::vector<evt::RecordFields> records(3);
  for (std::uint32_t i = 0; i < 3; ++i) {
    records[i].number = i + 1;
    records[i].time_generated = records[i].time_written = 100 * (i + 1);
    records[i].event_id = i == 0 ? 6009 : 7000 + i;
    records[i].event_type = EVENTLOG_INFORMATION_TYPE;
    records[i].source = i == 0 ? "EventLog" : "Srv";
    records[i].computer = "PC1";
  }
  const std::vector<unsigned char> good = evt::BuildImage(records);
  std::uint32_t at[4] = {evt::kHeaderSize};  // where each record and the end-of-file record start
  for (int i = 0; i < 3; ++i) {
    // Adds up the encoded lengths: at[0] is the first record behind the header, and at[3] the
    // place after the third, where the end-of-file record is.
    at[i + 1] = at[i] + static_cast<std::uint32_t>(
                            evt::EncodeRecord(records[static_cast<std::size_t>(i)]).size());
  }
  const std::uint32_t size = static_cast<std::uint32_t>(good.size());
  // Changes the length at both ends alike, so comparing the two finds nothing and the value itself
  // has to be checked.
  const auto both_lengths = [&](std::vector<unsigned char>& image, int record,
                                std::uint32_t length) {
    evt::Store32(&image[at[record]], length);
    evt::Store32(&image[at[record + 1] - 4], length);
  };
  constexpr DWORD kCorrupt = ERROR_EVENTLOG_FILE_CORRUPT;
  constexpr DWORD kOk = ERROR_SUCCESS;
  const struct {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    DWORD open;
    DWORD reads[3];  // of records 3, 2, 1
  } cases[] = {
      {"intact", [](std::vector<unsigned char>&) {}, kOk, {kOk, kOk, kOk}},
      {"a length that points past the end of the file",
       [&](std::vector<unsigned char>& image) { both_lengths(image, 1, 0xFFFFFFF0u); },
       kOk,
       {kOk, kCorrupt, kOk}},
      {"only the leading length points past the end",
       [&](std::vector<unsigned char>& image) { evt::Store32(&image[at[1]], size * 2); },
       kOk,
       {kOk, kCorrupt, kOk}},
      {"a record length below the 56-byte header",
       [&](std::vector<unsigned char>& image) { both_lengths(image, 1, 16); },
       kOk,
       {kOk, kCorrupt, kOk}},
      {"a record length of zero",
       [&](std::vector<unsigned char>& image) { both_lengths(image, 1, 0); },
       kOk,
       {kOk, kCorrupt, kOk}},
      {"a source name without its NUL",  // the names run into the end of the record
       [&](std::vector<unsigned char>& image) {
         // Goes in steps of one UTF-16 unit and stops before the closing length word, so the two
         // lengths still agree and the names alone are bad.
         for (std::uint32_t p = at[0] + 56; p < at[1] - 4; p += 2) evt::Store16(&image[p], 'x');
       },
       kOk,
       {kOk, kOk, kCorrupt}},
      {"a data length that runs out of the record",
       [&](std::vector<unsigned char>& image) {
         evt::Store32(&image[at[2] + evt::kRecordDataLength], 4096);
       },
       kOk,
       {kCorrupt, kOk, kOk}},
      {"a string offset past the record",
       [&](std::vector<unsigned char>& image) {
         // The records have no strings, so an offset alone would mean nothing; the count of 1
         // gives a reader a string to look for there.
         evt::Store16(&image[at[2] + evt::kRecordNumStrings], 1);
         evt::Store32(&image[at[2] + evt::kRecordStringOffset], 0x7FFFFFF0u);
       },
       kOk,
       {kCorrupt, kOk, kOk}},
      {"the oldest record's offset beyond the end",
       [&](std::vector<unsigned char>& image) {
         evt::Store32(&image[evt::kHeaderStartOffset], size + 64);
       },
       kCorrupt,
       {}},
      {"the end-of-file record's offset beyond the end",
       [&](std::vector<unsigned char>& image) {
         evt::Store32(&image[evt::kHeaderEndOffset], 0xFFFFFFFFu);
       },
       kCorrupt,
       {}},
      {"a header that lies about the record numbers",  // the end-of-file record is rewritten with
                                                       // every record
       [&](std::vector<unsigned char>& image) {
         evt::Store32(&image[evt::kHeaderCurrentRecord], 1000);
         evt::Store32(&image[evt::kHeaderOldestRecord], 900);
       },
       kOk,
       {kOk, kOk, kOk}},
      {"an end-of-file record that lies about the newest record",
       [&](std::vector<unsigned char>& image) {
         evt::Store32(&image[at[3] + evt::kEofCurrentRecord], 1000);
       },
       kCorrupt,
       {}},
      {"an end-of-file record that lies about the oldest record",
       [&](std::vector<unsigned char>& image) {
         evt::Store32(&image[at[3] + evt::kEofOldestRecord], 2);
       },
       kCorrupt,
       {}},
      {"a signature wiped",
       [&](std::vector<unsigned char>& image) { evt::Store32(&image[at[1] + 4], 0); },
       kOk,
       {kOk, kCorrupt, kOk}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> image = good;
    c.damage(image);
    logs_.AddBytes("BAD", image);
    HANDLE log = OpenEventLogA("BAD", "System");
    EXPECT_EQ(log == nullptr ? GetLastError() : kOk, c.open) << c.name;
    if (log == nullptr) continue;
    for (DWORD number = 3; number >= 1; --number) {
      read_ = 0;
      // The buffer has room for older records too. With record 2 damaged, the read of record 3
      // still succeeds: a bad record behind a good one must not spoil what was asked for.
      const BOOL ok =
          ReadEventLogA(log, kSeekBackwards, number, buffer_, sizeof buffer_, &read_, &needed_);
      EXPECT_EQ(ok ? kOk : GetLastError(), c.reads[3 - number]) << c.name << ", record " << number;
      if (ok) {
        EXPECT_EQ(Head(buffer_).RecordNumber, number) << c.name;
        EXPECT_LE(read_, sizeof buffer_) << c.name;
      }
    }
    CloseEventLog(log);
  }
}

TEST_F(EventLogTest, OnlyTheSystemLogIsKept) {
  EXPECT_EQ(OpenEventLogA(nullptr, "Application"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE log = OpenEventLogA(nullptr, "System");
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(
      ReadEventLogA(log, kBackwardsFromNewest, 0, buffer_, sizeof buffer_, &read_, &needed_));
  // The mask drops the id's upper bits; the newest record of this computer's own log is expected
  // to have the code 6005.
  EXPECT_EQ(Head(buffer_).EventID & 0xFFFF, 6005u);
  CloseEventLog(log);
}

}  // namespace
