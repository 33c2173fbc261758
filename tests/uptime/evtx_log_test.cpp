// Saved logs in the XML format (.evtx): the values taken over into records,
// a real Windows 7 log read through the program and through the read call,
// which file a name finds, and damaged files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "evtx_builder.h"
#include "evtx_values.h"
#include "read_records.h"
#include "saved_log_dir.h"
#include "uptime_runs.h"
#include "walk_through_change.h"

namespace {

constexpr DWORD kNewestBoot = 13531;
constexpr DWORD kNewestBootTime = 1333739528;  // 2012-04-06 19:12:08 UTC
constexpr DWORD kOldest = 12049;
constexpr DWORD kNewest = 13649;
constexpr DWORD kBackwardsFromNewest = EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ;
constexpr DWORD kSeekBackwards = EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ;

std::vector<unsigned char> SampleBytes() { return ReadLogFile(SAMPLE_EVTX); }

EVENTLOGRECORD Head(const unsigned char* record) {
  EVENTLOGRECORD head;
  std::memcpy(&head, record, sizeof head);
  return head;
}

TEST(EvtxValues, TimesLevelsIdentifiersAndDataAsRecordsHoldThem) {
  const struct {
    const char* text;
    bool valid;
    std::uint32_t seconds;
  } times[] = {
      {"2012-04-06T19:12:08.000000000Z", true, kNewestBootTime},
      {"2012-04-06T19:12:08.9999999Z", true, kNewestBootTime},  // truncated, not rounded
      {"2012-04-06T19:12:08Z", true, kNewestBootTime},
      {"1970-01-01T00:00:00Z", true, 0},
      {"2106-02-07T06:28:15Z", true, 0xFFFFFFFF},
      // Times a record's 32-bit seconds cannot hold are refused, not clamped.
      {"1969-12-31T23:59:59Z", false, 0},
      {"2106-02-07T06:28:16Z", false, 0},
      {"9999-12-31T23:59:59Z", false, 0},
      {"2000-02-29T12:00:00.5Z", true, 951825600},
      {"2012-04-06 19:12:08Z", false, 0},
      {"2012-04-06T19:12:08", false, 0},
      {"2012-13-06T19:12:08Z", false, 0},
      {"2012-04-06T19:12:08.Zx", false, 0},
      {"", false, 0},
  };
  for (const auto& c : times) {
    std::uint32_t seconds = 12345;
    EXPECT_EQ(evtx::SecondsFromXmlTime(c.text, &seconds), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
  const struct {
    std::uint64_t filetime;
    bool valid;
    std::uint32_t seconds;
  } filetimes[] = {
      {129782131280000000ull + 9999999, true, kNewestBootTime},
      {116444736000000000ull, true, 0},  // 1970
      {116444736000000000ull + 0xFFFFFFFFull * 10000000 + 9999999, true, 0xFFFFFFFF},
      {116444736000000000ull - 1, false, 0},
      {116444736000000000ull + 0x100000000ull * 10000000, false, 0},
      {0, false, 0},
      {~0ull, false, 0},
  };
  for (const auto& c : filetimes) {
    std::uint32_t seconds = 12345;
    EXPECT_EQ(evtx::SecondsFromFiletime(c.filetime, &seconds), c.valid) << c.filetime;
    if (c.valid) {
      EXPECT_EQ(seconds, c.seconds) << c.filetime;
    }
  }

  const std::uint16_t types[] = {4, 1, 1, 2, 4, 4, 4, 4};
  for (std::uint8_t level = 0; level < 8; ++level)
    EXPECT_EQ(evtx::EventTypeForLevel(level), types[level]) << +level;

  std::vector<unsigned char> bytes;
  ASSERT_TRUE(evtx::SidFromText("S-1-5-18", &bytes));
  EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}));
  ASSERT_TRUE(evtx::SidFromText("S-1-5-21-4294967295-2", &bytes));
  EXPECT_EQ(bytes.size(), 8u + 4 * 3);
  for (const char* bad :
       {"S-1", "S-1-", "S-1-5-", "S-1-5-x", "s-1-5-18", "S-256-5", "S-1-5-4294967296", "S--1"}) {
    EXPECT_FALSE(evtx::SidFromText(bad, &bytes)) << bad;
  }
  ASSERT_TRUE(evtx::BytesFromHex("DC07ff00", &bytes));
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0xDC, 0x07, 0xFF, 0x00}));
  EXPECT_FALSE(evtx::BytesFromHex("DC0", &bytes));
  EXPECT_FALSE(evtx::BytesFromHex("DG", &bytes));
}

class EvtxLogTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("EVENTLOG_DIR", logs_.path().c_str(), 1); }
  void TearDown() override {
    if (log_ != nullptr) CloseEventLog(log_);
    unsetenv("EVENTLOG_DIR");
  }

  HANDLE OpenSample() {
    WriteCraftedLog(logs_.path() + "/W7.evtx", SampleBytes());
    log_ = OpenEventLogA("\\\\W7", "System");
    return log_;
  }

  SavedLogDir logs_;
  HANDLE log_ = nullptr;
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(0x7FFFF);
  DWORD read_ = 0;
  DWORD needed_ = 0;
};

// The Windows 7 log answers in every form and language what a classic log
// with the same boot record answers.
TEST_F(EvtxLogTest, TheWindows7LogReportsTheUpTimeSinceItsNewestBootRecord) {
  WriteCraftedLog(logs_.path() + "/W7.evtx", SampleBytes());
  logs_.Add("CLASSIC", "1 " + std::to_string(kNewestBootTime) + " info 6009 EventLog\n");
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  EXPECT_EQ(RunUptime(run, {"/s", "W7"}).out,
            "Up time: 11 years, 221 days, 4 hours, 47 minutes, and 52 seconds.\n");
  for (const char* lang : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    run.lang = lang;
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{}, {"/a"}, {"/f", "%Y %D %H %M %S %%\\n"}}) {
      std::vector<std::string> xml = {"/s", "W7"};
      std::vector<std::string> classic = {"/s", "CLASSIC"};
      xml.insert(xml.end(), form.begin(), form.end());
      classic.insert(classic.end(), form.begin(), form.end());
      const ProgramResult ours = RunUptime(run, xml);
      EXPECT_EQ(ours.status, 0) << lang << " " << form.size();
      EXPECT_EQ(ours.out, RunUptime(run, classic).out) << lang << " " << form.size();
    }
  }
}

TEST_F(EvtxLogTest, ReadsOfTheWindows7LogBehaveAsForClassicLogs) {
  ASSERT_NE(OpenSample(), nullptr);
  // The boot search: the newest record, then one seek back at a time.
  ASSERT_TRUE(ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_.data(), 1024, &read_, &needed_));
  EXPECT_EQ(Head(buffer_.data()).RecordNumber, kNewest);
  EXPECT_TRUE(WholeRecords(buffer_.data(), read_));
  for (DWORD n = kNewest - 1; n >= kNewestBoot; --n) {
    ASSERT_TRUE(ReadEventLogA(log_, kSeekBackwards, n, buffer_.data(), 1024, &read_, &needed_))
        << n;
    ASSERT_EQ(Head(buffer_.data()).RecordNumber, n);
  }
  const EVENTLOGRECORD boot = Head(buffer_.data());
  EXPECT_EQ(boot.TimeGenerated, kNewestBootTime);
  EXPECT_EQ(boot.TimeWritten, kNewestBootTime);
  EXPECT_EQ(boot.EventID, 0x80001779u);
  EXPECT_EQ(boot.EventType, EVENTLOG_INFORMATION_TYPE);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer_.data()) + sizeof boot, "EventLog");
  EXPECT_EQ(boot.NumStrings, 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer_.data()) + boot.StringOffset, "6.01.");

  // Record 13532 (6005) carries its binary data as data, not as a string;
  // 12060 names its user.
  ASSERT_TRUE(ReadEventLogA(log_, EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ, 13532,
                            buffer_.data(), 1024, &read_, &needed_));
  EVENTLOGRECORD head = Head(buffer_.data());
  EXPECT_EQ(head.NumStrings, 0);
  ASSERT_EQ(head.DataLength, 24u);
  EXPECT_EQ(buffer_[head.DataOffset], 0xDC);
  EXPECT_EQ(head.UserSidLength, 0u);
  ASSERT_TRUE(ReadEventLogA(log_, kSeekBackwards, 12060, buffer_.data(), 1024, &read_, &needed_));
  head = Head(buffer_.data());
  ASSERT_EQ(head.UserSidLength, 12u);
  EXPECT_EQ(
      std::vector<unsigned char>(&buffer_[head.UserSidOffset], &buffer_[head.UserSidOffset + 12]),
      (std::vector<unsigned char>{1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}));

  // Errors: the bytes a record needs, outside the log.
  const DWORD size = head.Length;
  EXPECT_FALSE(
      ReadEventLogA(log_, kSeekBackwards, 12060, buffer_.data(), size - 1, &read_, &needed_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed_, size);
  for (DWORD outside : {kOldest - 1, kNewest + 1, 0u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(
        ReadEventLogA(log_, kSeekBackwards, outside, buffer_.data(), 1024, &read_, &needed_))
        << outside;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF)) << outside;
  }

  // Sequential reads forwards from the oldest: as many whole records as
  // fit, every record once, in order, up to the end of the log.
  HANDLE forwards = OpenEventLogA("\\\\w7", "System");
  ASSERT_NE(forwards, nullptr);
  DWORD expected = kOldest;
  while (ReadEventLogA(forwards, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ, 0,
                       buffer_.data(), 4096, &read_, &needed_)) {
    for (DWORD at = 0; at < read_; at += Head(&buffer_[at]).Length) {
      ASSERT_EQ(Head(&buffer_[at]).RecordNumber, expected++);
    }
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_EQ(expected, kNewest + 1);
  CloseEventLog(forwards);
}

// The log changes between two reads of one handle, after the first read
// checked the newest chunk. Every read still hands out whole records, each
// the next in the walk; the walk ends at the oldest record, or with the
// error for a damaged log once it reaches a chunk that is gone, changed or
// no longer goes on from the one before. The chunk in hand was checked
// whole and is read on as it was.
TEST_F(EvtxLogTest, ALogThatChangesWhileItIsReadFailsAsCorruptOrReadsOn) {
  const std::vector<unsigned char> sample = SampleBytes();
  const std::size_t header = 4096;
  const std::size_t chunk = 65536;
  const std::string path = logs_.path() + "/W7.evtx";
  const auto changed = [&](std::size_t at, std::size_t count) {
    std::vector<unsigned char> bytes = sample;
    for (std::size_t i = at; i < at + count; ++i) bytes[i] ^= 0x40;
    WriteCraftedLog(path, bytes);
  };
  WalkThroughChanges(
      "W7", kNewest, kOldest, [&] { WriteCraftedLog(path, sample); },
      {
          {"cut after the fourth chunk",
           [&] { ASSERT_EQ(truncate(path.c_str(), header + 4 * chunk), 0); },
           ERROR_EVENTLOG_FILE_CORRUPT},
          {"cut to nothing", [&] { ASSERT_EQ(truncate(path.c_str(), 0), 0); },
           ERROR_EVENTLOG_FILE_CORRUPT},
          // A time written a little off: only the records' checksum shows it.
          {"an older chunk changed", [&] { changed(header + 5 * chunk + 512 + 16, 1); },
           ERROR_EVENTLOG_FILE_CORRUPT},
          {"a chunk replaced by an older one",
           [&] {
             std::vector<unsigned char> moved = sample;
             std::copy_n(sample.begin() + static_cast<long>(header + 2 * chunk), chunk,
                         moved.begin() + static_cast<long>(header + 7 * chunk));
             WriteCraftedLog(path, moved);
           },
           ERROR_EVENTLOG_FILE_CORRUPT},
          {"the chunk in hand changed", [&] { changed(header + 8 * chunk, chunk); },
           ERROR_HANDLE_EOF},
          {"grown",
           [&] {
             std::ofstream out(path, std::ios::binary | std::ios::app);
             out << std::string(3 * chunk, 'x');
           },
           ERROR_HANDLE_EOF},
      });
}

// NAME.evtx before NAME.evt, and an exact name before one in another case.
TEST_F(EvtxLogTest, TheXmlLogIsTakenBeforeTheClassicOne) {
  const std::string boot = std::to_string(kNewestBootTime);
  logs_.Add("PC1", "1 100 info 6009 EventLog\n");
  logs_.Add("pc2", "1 100 info 6009 EventLog\n");
  for (const char* name : {"PC1.evtx", "pc2.evtx"})
    WriteCraftedLog(logs_.path() + "/" + name, SampleBytes());
  WriteCraftedLog(logs_.path() + "/PC2.evtx", {'x'});
  const struct {
    const char* computer;
    bool opens;
  } cases[] = {{"PC1", true}, {"pc1", true}, {"pc2", true}, {"PC2", false}};
  for (const auto& c : cases) {
    HANDLE log = OpenEventLogA(c.computer, "System");
    EXPECT_EQ(log != nullptr, c.opens) << c.computer;
    if (log == nullptr) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << c.computer;
      continue;
    }
    EXPECT_TRUE(
        ReadEventLogA(log, kBackwardsFromNewest, 0, buffer_.data(), 1024, &read_, &needed_));
    EXPECT_EQ(Head(buffer_.data()).RecordNumber, kNewest) << c.computer << ": the .evtx log";
    CloseEventLog(log);
  }
}

// The chunks' checksums and the file's end show damage: damage in the file
// header or in the newest chunk refuses the log at the open, damage in an
// older chunk fails the read that reaches it, so that the boot search never
// takes an older boot record for the newest.
TEST_F(EvtxLogTest, DamagedLogsAreRefusedAsCorrupt) {
  const std::vector<unsigned char> sample = SampleBytes();
  const std::size_t header = 4096;
  const std::size_t chunk = 65536;
  const std::size_t used = header + 9 * chunk;  // the log's last used chunk ends here
  const auto refused = [this](const std::string& what) {
    HANDLE log = OpenEventLogA("DAMAGED", "System");
    EXPECT_EQ(log, nullptr) << what;
    if (log != nullptr) CloseEventLog(log);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << what;
  };
  const std::string path = logs_.path() + "/DAMAGED.evtx";
  std::vector<std::size_t> cuts = {
      0, 1, 7, 8, 127, 128, 4095, header, header + 1, header + 511, header + 512};
  for (std::size_t c = 1; c <= 9; ++c) {
    for (std::size_t back : {chunk - 1, chunk / 2, std::size_t{1}})
      cuts.push_back(header + c * chunk - back);
    if (c < 9) cuts.push_back(header + c * chunk);
  }
  for (std::size_t size : cuts) {
    WriteCraftedLog(
        path, std::vector<unsigned char>(sample.begin(), sample.begin() + static_cast<long>(size)));
    refused("cut at " + std::to_string(size));
  }
  // A flipped byte in the file header, in the newest chunk's header, in its
  // string and template tables, among its records.
  const std::size_t newest = header + 8 * chunk;
  for (std::size_t at : {std::size_t{0}, std::size_t{40}, newest, newest + 8, newest + 48,
                         newest + 200, newest + 600, newest + 5000, newest + 40000}) {
    std::vector<unsigned char> flipped = sample;
    flipped[at] ^= 0x40;
    WriteCraftedLog(path, flipped);
    refused("byte " + std::to_string(at) + " flipped");
  }
  // In an older chunk, the log opens: the records of the newer chunks are
  // read, and the read that reaches the damaged chunk fails.
  std::vector<unsigned char> flipped = sample;
  flipped[header + 5 * chunk + 3000] ^= 0x40;
  WriteCraftedLog(path, flipped);
  HANDLE log = OpenEventLogA("DAMAGED", "System");
  ASSERT_NE(log, nullptr);
  DWORD expected = kNewest;
  while (ReadEventLogA(log, kBackwardsFromNewest, 0, buffer_.data(), 4096, &read_, &needed_)) {
    for (DWORD at = 0; at < read_; at += Head(&buffer_[at]).Length) {
      ASSERT_EQ(Head(&buffer_[at]).RecordNumber, expected--);
    }
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT));
  std::uint32_t sixth_chunk_first = 0;
  std::memcpy(&sixth_chunk_first, &sample[header + 6 * chunk + 24], 4);
  EXPECT_EQ(expected + 1, sixth_chunk_first);
  CloseEventLog(log);
  // Files that are no log at all: a classic log, text, a folder, a FIFO.
  std::filesystem::remove(path);
  logs_.Add("DAMAGED", "1 100 info 6009 EventLog\n");
  std::filesystem::rename(logs_.path() + "/DAMAGED.evt", path);
  refused("a classic log");
  WriteCraftedLog(path, {'E', 'l', 'f', 'F', 'i', 'l', 'e', 0, '\n'});
  refused("text");
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  refused("a folder");
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  refused("a FIFO");
  std::filesystem::remove(path);

  // What lies past the last used chunk holds nothing: cut there, or damaged
  // there, the log is whole.
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  WriteCraftedLog(
      path, std::vector<unsigned char>(sample.begin(), sample.begin() + static_cast<long>(used)));
  const std::string found = RunUptime(run, {"/s", "DAMAGED"}).out;
  EXPECT_EQ(found, "Up time: 11 years, 221 days, 4 hours, 47 minutes, and 52 seconds.\n");
  std::vector<unsigned char> unused_flipped = sample;
  unused_flipped[used + 1000] ^= 0x40;
  WriteCraftedLog(path, unused_flipped);
  EXPECT_EQ(RunUptime(run, {"/s", "DAMAGED"}).out, found);

  // Through the program: a message and -1, in both languages.
  WriteCraftedLog(path, std::vector<unsigned char>(sample.begin(),
                                                   sample.begin() + static_cast<long>(used - 1)));
  ProgramResult result = RunUptime(run, {"/s", "DAMAGED"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "OpenEventLog error: The event log file is corrupted.\n");
  run.lang = "de_DE.UTF-8";
  result = RunUptime(run, {"/s", "DAMAGED"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out,
            "OpenEventLog-Fehler: Die Ereignisprotokolldatei ist besch\x84"
            "digt.\n");  // ä
}

std::vector<unsigned char> DataLog(const char* name) {
  return ReadLogFile(std::string(PROJECT_DIR) + "/tests/data/" + name);
}

// A log as the Event Viewer's "Save All Events As" and wevtutil epl write
// it: each record's time written is the next record's creation time, the
// newest's 0. It reads as the log it was exported from but for the time
// written, which is the creation time where a record cannot hold it.
TEST_F(EvtxLogTest, AnExportedLogReadsAsTheLogItWasExportedFrom) {
  WriteCraftedLog(logs_.path() + "/W7.evtx", SampleBytes());
  std::vector<ReadRecord> original;
  ASSERT_TRUE(ReadEveryRecord("W7", true, &original));
  std::map<std::uint64_t, std::uint64_t> created;
  for (const ReadRecord& r : original) created[r.number] = FiletimeOf(r.time_generated);
  WriteCraftedLog(logs_.path() + "/EXPORTED.evtx", AsExported(SampleBytes(), created));
  std::vector<ReadRecord> exported;
  ASSERT_TRUE(ReadEveryRecord("EXPORTED", true, &exported));
  ASSERT_EQ(exported.size(), original.size());
  for (std::size_t i = 0; i < exported.size(); ++i) {
    const ReadRecord& next = i + 1 < original.size() ? original[i + 1] : original[i];
    EXPECT_EQ(exported[i].time_written, next.time_generated) << exported[i].number;
    exported[i].time_written = original[i].time_written;
    EXPECT_EQ(exported[i], original[i]);
  }
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  const ProgramResult ours = RunUptime(run, {"/s", "EXPORTED"});
  EXPECT_EQ(ours.status, 0);
  EXPECT_EQ(ours.out, RunUptime(run, {"/s", "W7"}).out);
}

// Real logs as users bring them: without checksums (flag 0x4), with an
// event forwarded without a template, and from a shadow copy whose records
// 1156 to 1417 are lost: its newest records are read, then the read that
// reaches the loss fails, and the boot search never answers with the boot
// record (371) below it.
TEST_F(EvtxLogTest, RealLogsWithoutChecksumsWithoutTemplatesAndFromAShadowCopy) {
  const struct {
    const char* file;
    std::vector<DWORD> newest_down;  // read backwards from the newest
    DWORD end;
    const char* uptime_out;
  } cases[] = {
      {"no-checksums-application.evtx",
       {442, 441, 440},
       ERROR_HANDLE_EOF,
       "Event 6009 not found in system log!\nReadEventLog error: The data area passed to a system "
       "call is too "
       "small.\nminNumberOfBytesNeeded: 1260\n"},
      {"forwarded-without-template.evtx",
       {1},
       ERROR_HANDLE_EOF,
       "Event 6009 not found in system log!\nReadEventLog error: Reached the end of the file.\n"
       "minNumberOfBytesNeeded: 0\n"},
      {"shadow-copy-system.evtx",
       {1422, 1421, 1420, 1419, 1418},
       ERROR_EVENTLOG_FILE_CORRUPT,
       "Event 6009 not found in system log!\nReadEventLog error: The event log file is corrupted.\n"
       "minNumberOfBytesNeeded: 0\n"},
  };
  for (const auto& c : cases) {
    WriteCraftedLog(logs_.path() + "/REAL.evtx", DataLog(c.file));
    log_ = OpenEventLogA("REAL", "System");
    ASSERT_NE(log_, nullptr) << c.file;
    std::vector<DWORD> numbers;
    while (
        ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_.data(), 0x10000, &read_, &needed_)) {
      ASSERT_TRUE(WholeRecords(buffer_.data(), read_)) << c.file;
      for (DWORD at = 0; at < read_; at += Head(&buffer_[at]).Length)
        numbers.push_back(Head(&buffer_[at]).RecordNumber);
    }
    EXPECT_EQ(GetLastError(), c.end) << c.file;
    ASSERT_GE(numbers.size(), c.newest_down.size()) << c.file;
    numbers.resize(c.newest_down.size());
    EXPECT_EQ(numbers, c.newest_down) << c.file;
    CloseEventLog(log_);
    log_ = nullptr;
    UptimeRun run;
    run.eventlog_dir = logs_.path();
    const ProgramResult result = RunUptime(run, {"/s", "REAL"});
    EXPECT_EQ(result.status, 255) << c.file;
    EXPECT_EQ(result.out, c.uptime_out) << c.file;
  }

  // The forwarded event's fields come from its own elements.
  WriteCraftedLog(logs_.path() + "/REAL.evtx", DataLog("forwarded-without-template.evtx"));
  std::vector<ReadRecord> records;
  ASSERT_TRUE(ReadEveryRecord("REAL", true, &records));
  ASSERT_EQ(records.size(), 1u);
  const ReadRecord& r = records[0];
  EXPECT_EQ(r.time_generated, 1637340753u);  // 2021-11-19 16:52:33 UTC
  EXPECT_EQ(r.time_written, 1637340783u);
  EXPECT_EQ(r.event_id, 0x40000001u);
  EXPECT_EQ(r.type, static_cast<unsigned>(EVENTLOG_INFORMATION_TYPE));
  EXPECT_EQ(r.category, 1u);
  EXPECT_EQ(r.source, "MSExchange CmdletLogs");
  EXPECT_EQ(r.computer, "WEC.ave.local");
  ASSERT_EQ(r.strings.size(), 27u);
  EXPECT_EQ(r.strings.front(), "Set-Mailbox");
  EXPECT_EQ(r.strings.back(), "fr-FR");
}

// A damaged older chunk, its header included, fails only the read that
// reaches it, after the newer records; a chunk header that cannot say its
// numbers counts as lost records below the oldest chunk's. A damaged
// newest chunk refuses the log at the open.
TEST_F(EvtxLogTest, ADamagedOlderChunkHeaderFailsTheReadThatReachesIt) {
  const std::vector<unsigned char> sample = SampleBytes();
  const std::size_t header = 4096;
  const std::size_t chunk = 65536;
  const struct {
    std::size_t slot;
    std::size_t at;   // in the chunk header
    DWORD last_read;  // the oldest record read before the read fails; 0: refused at the open
  } cases[] = {
      {3, 100, 12757},  // records 12575 to 12756 lost
      {3, 0, 12757},    // no signature
      {3, 24, 12757},   // its numbers
      {0, 100, 12202},  // the oldest chunk: lost below the next
      {8, 100, 0},      // the newest
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> damaged = sample;
    damaged[header + c.slot * chunk + c.at] ^= 0x40;
    WriteCraftedLog(logs_.path() + "/DAMAGED.evtx", damaged);
    const std::string what = "slot " + std::to_string(c.slot) + " byte " + std::to_string(c.at);
    log_ = OpenEventLogA("DAMAGED", "System");
    if (c.last_read == 0) {
      EXPECT_EQ(log_, nullptr) << what;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << what;
      continue;
    }
    ASSERT_NE(log_, nullptr) << what;
    DWORD expected = kNewest;
    while (ReadEventLogA(log_, kBackwardsFromNewest, 0, buffer_.data(), 4096, &read_, &needed_)) {
      for (DWORD at = 0; at < read_; at += Head(&buffer_[at]).Length) {
        ASSERT_EQ(Head(&buffer_[at]).RecordNumber, expected--) << what;
      }
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << what;
    EXPECT_EQ(expected + 1, c.last_read) << what;
    CloseEventLog(log_);
    log_ = nullptr;
    // The boot record lies in the newest chunk: found before the damage.
    UptimeRun run;
    run.eventlog_dir = logs_.path();
    EXPECT_EQ(RunUptime(run, {"/s", "DAMAGED"}).out,
              "Up time: 11 years, 221 days, 4 hours, 47 minutes, and 52 seconds.\n")
        << what;
  }
}

}  // namespace
