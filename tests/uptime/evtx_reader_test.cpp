// Crafted XML logs (.evtx): the ring of chunks read from the oldest to the
// newest whether wrapped or left dirty, the values of every type an event
// can carry, and damage that must fail the read instead of shortening the
// log or changing the answer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "evtx_builder.h"
#include "read_records.h"
#include "saved_log_dir.h"
#include "system_log.h"
#include "uptime_runs.h"

namespace {

constexpr std::int64_t kBoot = 1333739528;  // 2012-04-06 19:12:08 UTC
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kHeader = 4096;
constexpr char kCorrupt[] =
    "Event 6009 not found in system log!\nReadEventLog error: The event log file is corrupted.\n"
    "minNumberOfBytesNeeded: 0\n";

void Store(std::vector<unsigned char>* bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    (*bytes)[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

EvtxEvent Boot(std::int64_t seconds) {
  EvtxEvent e;
  e.written = e.created = FiletimeOf(seconds);
  e.strings = {"6.01.", "7601", "Service Pack 1", "Multiprocessor Free", "17514"};
  e.binary = {0xDC, 0x07, 0x04, 0x00};
  return e;
}

// `count` chunks of `per_chunk` events each, numbered from 1000 on, a boot
// record at the start of each chunk listed in `boots` (a minute later in
// each chunk), in ring order.
std::vector<std::vector<unsigned char>> Chunks(std::size_t count, std::size_t per_chunk,
                                               const std::vector<std::size_t>& boots) {
  std::vector<std::vector<unsigned char>> chunks;
  std::uint64_t number = 1000;
  for (std::size_t c = 0; c < count; ++c) {
    std::vector<EvtxEvent> events;
    for (std::size_t i = 0; i < per_chunk; ++i) {
      const std::int64_t at = kBoot - 86400 + static_cast<std::int64_t>(c * 60 + i);
      const bool boot = i == 0 && std::find(boots.begin(), boots.end(), c) != boots.end();
      events.push_back(boot ? Boot(kBoot - 3600 + static_cast<std::int64_t>(c * 60))
                            : ServiceEvent(at));
    }
    chunks.push_back(EvtxChunk(number, events));
    number += per_chunk;
  }
  return chunks;
}

// The chunks placed in the file so that ring position 0 (the oldest) is at
// file index `oldest_at`, behind a header that says so.
std::vector<unsigned char> Ring(const std::vector<std::vector<unsigned char>>& chunks,
                                std::size_t oldest_at) {
  const std::size_t n = chunks.size();
  std::vector<std::vector<unsigned char>> in_file(n);
  for (std::size_t p = 0; p < n; ++p) in_file[(oldest_at + p) % n] = chunks[p];
  return EvtxFile(in_file, oldest_at, (oldest_at + n - 1) % n, static_cast<std::uint16_t>(n));
}

class EvtxReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("EVENTLOG_DIR", logs_.path().c_str(), 1); }
  void TearDown() override { unsetenv("EVENTLOG_DIR"); }

  // Every record of the log, oldest first, with the user and the data;
  // false when the log does not open or a read fails before its end.
  bool ReadAll(const std::vector<unsigned char>& log, std::vector<ReadRecord>* records,
               DWORD* error = nullptr) {
    WriteCraftedLog(logs_.path() + "/CRAFTED.evtx", log);
    records->clear();
    const bool whole = ReadEveryRecord("CRAFTED", true, records);
    if (error != nullptr) *error = GetLastError();
    return whole;
  }

  std::vector<unsigned> Numbers(const std::vector<unsigned char>& log) {
    std::vector<ReadRecord> records;
    EXPECT_TRUE(ReadAll(log, &records));
    std::vector<unsigned> numbers;
    for (const ReadRecord& r : records) numbers.push_back(r.number);
    return numbers;
  }

  // What uptime answers from the log, against a classic log whose newest
  // boot record has the time `boot`.
  void ExpectUpTimeSince(const std::vector<unsigned char>& log, std::int64_t boot,
                         const std::string& what) {
    WriteCraftedLog(logs_.path() + "/CRAFTED.evtx", log);
    logs_.Add("CLASSIC", "1 " + std::to_string(boot) + " info 6009 EventLog\n");
    UptimeRun run;
    run.eventlog_dir = logs_.path();
    const ProgramResult ours = RunUptime(run, {"/s", "CRAFTED"});
    EXPECT_EQ(ours.status, 0) << what;
    EXPECT_EQ(ours.out, RunUptime(run, {"/s", "CLASSIC"}).out) << what;
  }

  SavedLogDir logs_;
};

std::vector<unsigned> Range(unsigned first, unsigned count) {
  std::vector<unsigned> numbers;
  for (unsigned i = 0; i < count; ++i) numbers.push_back(first + i);
  return numbers;
}

std::vector<unsigned char> SampleBytes() { return ReadLogFile(SAMPLE_EVTX); }

// The nine chunks in use of the Windows 7 log (records 12049 to 13649; its
// newest boot, 2012-04-06 19:12:08 UTC, in the newest chunk).
std::vector<std::vector<unsigned char>> SampleChunks() {
  const std::vector<unsigned char> sample = SampleBytes();
  std::vector<std::vector<unsigned char>> chunks;
  for (std::size_t c = 0; c < 9; ++c) {
    const auto from = sample.begin() + static_cast<long>(kHeader + c * kChunk);
    chunks.emplace_back(from, from + static_cast<long>(kChunk));
  }
  return chunks;
}

// A wrapped log keeps its oldest chunk after its current one in the file,
// and its header says so. The records come in the order of their numbers,
// and the newest boot is found wherever its chunk lies: the newest, the
// oldest, the first in the file.
TEST_F(EvtxReaderTest, AWrappedRingReadsFromItsOldestChunkToItsNewest) {
  const struct {
    std::vector<std::vector<unsigned char>> chunks;
    std::size_t oldest_at;
    std::vector<unsigned> numbers;
    std::int64_t newest_boot;
    const char* what;
  } cases[] = {
      {Chunks(5, 40, {0, 4}), 2, Range(1000, 200), kBoot - 3600 + 4 * 60,
       "boot in the newest chunk"},
      {Chunks(5, 40, {0}), 3, Range(1000, 200), kBoot - 3600, "boot only in the oldest chunk"},
      {Chunks(5, 40, {1, 2}), 3, Range(1000, 200), kBoot - 3600 + 2 * 60,
       "boot in the chunk first in the file"},
      {Chunks(5, 40, {3}), 0, Range(1000, 200), kBoot - 3600 + 3 * 60, "not wrapped"},
      {SampleChunks(), 1, Range(12049, 1601), kBoot, "Windows 7 log, oldest second in the file"},
      {SampleChunks(), 5, Range(12049, 1601), kBoot, "Windows 7 log, oldest sixth"},
      {SampleChunks(), 8, Range(12049, 1601), kBoot, "Windows 7 log, newest first"},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> log = Ring(c.chunks, c.oldest_at);
    EXPECT_EQ(Numbers(log), c.numbers) << c.what;
    ExpectUpTimeSince(log, c.newest_boot, c.what);
    // Read backwards from the newest, and by seeking.
    WriteCraftedLog(logs_.path() + "/CRAFTED.evtx", log);
    const SystemLog opened("CRAFTED");
    const HANDLE handle = opened.get();
    ASSERT_NE(handle, nullptr) << c.what;
    std::vector<unsigned char> buffer(0x10000);
    DWORD read = 0, needed = 0;
    unsigned expected = c.numbers.back();
    while (ReadEventLogA(handle, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0,
                         buffer.data(), 8192, &read, &needed)) {
      EVENTLOGRECORD head;
      for (DWORD at = 0; at < read; at += head.Length) {
        std::memcpy(&head, buffer.data() + at, sizeof head);
        ASSERT_EQ(head.RecordNumber, expected--) << c.what;
      }
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF)) << c.what;
    EXPECT_EQ(expected + 1, c.numbers.front()) << c.what;
    for (unsigned n : {c.numbers.front(), c.numbers[c.numbers.size() / 2], c.numbers.back()}) {
      ASSERT_TRUE(ReadEventLogA(handle, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ, n,
                                buffer.data(), 1024, &read, &needed))
          << c.what << " " << n;
      EVENTLOGRECORD head;
      std::memcpy(&head, buffer.data(), sizeof head);
      EXPECT_EQ(head.RecordNumber, n) << c.what;
    }
  }
}

// A log copied from a machine that stopped without closing it: its header
// names a current chunk that later chunks go on from, and may have been
// written before the wrap that overwrote its oldest chunk.
TEST_F(EvtxReaderTest, ADirtyHeaderIsReadOnToTheChunksInUse) {
  std::vector<std::vector<unsigned char>> chunks = Chunks(5, 40, {4});
  // Chunk 2 of 5 named as current, with three chunks counted.
  std::vector<unsigned char> stale = EvtxFile(chunks, 0, 2, 3, 1);
  EXPECT_EQ(Numbers(stale), Range(1000, 200));
  ExpectUpTimeSince(stale, kBoot - 3600 + 4 * 60, "dirty");

  // The ring full, and the chunk after the current one overwrote the
  // header's oldest: the oldest is then the one after it.
  std::vector<std::vector<unsigned char>> in_file = {chunks[4], chunks[1], chunks[2], chunks[3]};
  std::vector<unsigned char> overwritten = EvtxFile(in_file, 1, 3, 4, 1);
  EXPECT_EQ(Numbers(overwritten), Range(1040, 160));
  // Unused (zero) slots past the current chunk are no part of the log.
  std::vector<unsigned char> unused = EvtxFile({chunks[0], chunks[1]}, 0, 1, 2);
  unused.resize(unused.size() + 2 * kChunk);
  EXPECT_EQ(Numbers(unused), Range(1000, 80));
}

// Chunks stand anywhere in the file, between unused slots, as a shadow
// copy leaves them: they are read in the order of their numbers, and
// numbers that no chunk holds are lost records. The read that asks for one
// fails, after the newer records; the newest boot is never taken from
// beyond the loss.
TEST_F(EvtxReaderTest, ChunksAnywhereAreReadInTheOrderOfTheirNumbersAndAGapIsLoss) {
  const std::vector<std::vector<unsigned char>> chunks = Chunks(5, 40, {0, 1});
  const std::vector<unsigned char> zero(kChunk, 0);
  const struct {
    std::vector<std::vector<unsigned char>> in_file;
    std::uint64_t current;              // the header's
    std::vector<unsigned> newest_down;  // read backwards before the read fails, or all
    bool whole;
    const char* what;
  } cases[] = {
      {{chunks[0], zero, chunks[1], zero, zero, chunks[2], chunks[3], zero, chunks[4]},
       0,
       Range(1000, 200),
       true,
       "unused slots between the chunks"},
      {{chunks[3], chunks[0], zero, chunks[4], chunks[1], chunks[2]},
       4,
       Range(1000, 200),
       true,
       "in any order"},
      {{chunks[0], chunks[1], chunks[2], zero, zero, chunks[4]},
       2,
       Range(1160, 40),
       false,
       "records 1120 to 1159 lost, the current chunk before them"},
      {{chunks[0], chunks[1], chunks[4], zero},
       1,
       Range(1160, 40),
       false,
       "records 1080 to 1159 lost"},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> log =
        EvtxFile(c.in_file, 0, c.current, static_cast<std::uint16_t>(c.in_file.size()), 1);
    WriteCraftedLog(logs_.path() + "/CRAFTED.evtx", log);
    HANDLE handle = OpenEventLogA("CRAFTED", "System");
    ASSERT_NE(handle, nullptr) << c.what;
    std::vector<unsigned char> buffer(0x10000);
    DWORD read = 0, needed = 0;
    std::vector<unsigned> numbers;
    while (ReadEventLogA(handle, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0,
                         buffer.data(), 4096, &read, &needed)) {
      EVENTLOGRECORD head;
      for (DWORD at = 0; at < read; at += head.Length) {
        std::memcpy(&head, buffer.data() + at, sizeof head);
        numbers.insert(numbers.begin(), head.RecordNumber);
      }
    }
    EXPECT_EQ(GetLastError(),
              static_cast<DWORD>(c.whole ? ERROR_HANDLE_EOF : ERROR_EVENTLOG_FILE_CORRUPT))
        << c.what;
    EXPECT_EQ(numbers, c.newest_down) << c.what;
    CloseEventLog(handle);
    UptimeRun run;
    run.eventlog_dir = logs_.path();
    const ProgramResult result = RunUptime(run, {"/s", "CRAFTED"});
    if (c.whole) {
      ExpectUpTimeSince(log, kBoot - 3600 + 60, c.what);
    } else {
      EXPECT_EQ(result.status, 255) << c.what;
      EXPECT_EQ(result.out, kCorrupt) << c.what;
    }
  }
}

// A log that says it has no checksums (file header flag 0x4) is read
// without them, every other check kept; any other log's are checked.
TEST_F(EvtxReaderTest, OnlyALogThatSaysSoIsReadWithoutChecksums) {
  const std::vector<unsigned char> sound = EvtxFile(Chunks(2, 30, {1}), 0, 1, 2);
  const auto without_checksums = [](std::vector<unsigned char> log, std::uint32_t flags) {
    Store(&log, 120, flags, 4);
    Store(&log, 124, 0, 4);
    for (std::size_t chunk = kHeader; chunk < log.size(); chunk += kChunk) {
      Store(&log, chunk + 52, 0, 4);
      Store(&log, chunk + 124, 0, 4);
    }
    return log;
  };
  std::vector<unsigned char> sealed_and_flagged = sound;
  Store(&sealed_and_flagged, 120, 4, 4);
  SealEvtx(&sealed_and_flagged);
  std::vector<unsigned char> damaged = without_checksums(sound, 4);
  Store(&damaged, kHeader + kChunk + 512 + 4, 9, 4);  // the newest chunk's first record's size
  std::vector<unsigned char> changed = without_checksums(sound, 5);
  changed[kHeader + 512 + 16] ^= 0x01;  // the oldest record's time written, off by 100 ns
  const struct {
    std::vector<unsigned char> log;
    const char* outcome;
    const char* what;
  } cases[] = {
      {without_checksums(sound, 4), "same", "flag 0x4, every checksum 0"},
      {without_checksums(sound, 4 | 1 | 2), "same", "flags 0x4, dirty and full"},
      {sealed_and_flagged, "same", "flag 0x4, checksums made all the same"},
      {without_checksums(sound, 0), "refused", "checksums 0 without the flag"},
      {without_checksums(sound, 1), "refused", "checksums 0, dirty only"},
      {damaged, "refused", "flag 0x4, the newest record's size wrong"},
      {changed, "read", "flag 0x4, a byte of a record changed"},
  };
  std::vector<ReadRecord> expected;
  ASSERT_TRUE(ReadAll(sound, &expected));
  for (const auto& c : cases) {
    WriteCraftedLog(logs_.path() + "/CRAFTED.evtx", c.log);
    HANDLE handle = OpenEventLogA("CRAFTED", "System");
    const std::string opened = handle != nullptr ? "opened" : "refused";
    if (handle != nullptr) CloseEventLog(handle);
    if (std::string(c.outcome) == "refused") {
      EXPECT_EQ(opened, "refused") << c.what;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << c.what;
      continue;
    }
    std::vector<ReadRecord> records;
    EXPECT_TRUE(ReadAll(c.log, &records)) << c.what;
    if (std::string(c.outcome) == "same") {
      EXPECT_EQ(records, expected) << c.what;
    } else {
      EXPECT_EQ(records.size(), expected.size()) << c.what;
    }
  }
}

// Each kind of value an event carries becomes the text the event's XML
// shows, one string per value; the user and the data stay binary; the
// values come from BinXML inside a value, with a template of their own.
TEST_F(EvtxReaderTest, ValuesOfEveryTypeBecomeStrings) {
  const auto bytes = [](std::initializer_list<int> list) {
    std::vector<unsigned char> b;
    for (int v : list) b.push_back(static_cast<unsigned char>(v));
    return b;
  };
  const struct {
    EvtxValue value;
    std::vector<std::string> strings;
  } cases[] = {
      {{0x01, bytes({'D', 0, 0xE4, 0, 'm', 0, 0x3D, 0xD8, 0x00, 0xDE})}, {"D\xE4m?"}},
      {{0x02, bytes({'a', 'n', 's', 'i'})}, {"ansi"}},
      {{0x03, bytes({0xFE})}, {"-2"}},
      {{0x04, bytes({0xFE})}, {"254"}},
      {{0x05, bytes({0x00, 0x80})}, {"-32768"}},
      {{0x06, bytes({0x00, 0x80})}, {"32768"}},
      {{0x07, bytes({0xFF, 0xFF, 0xFF, 0xFF})}, {"-1"}},
      {{0x08, bytes({0xFF, 0xFF, 0xFF, 0xFF})}, {"4294967295"}},
      {{0x09, bytes({0, 0, 0, 0, 0, 0, 0, 0x80})}, {"-9223372036854775808"}},
      {{0x0A, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}, {"18446744073709551615"}},
      {{0x0D, bytes({1, 0, 0, 0})}, {"true"}},
      {{0x0E, bytes({0xDC, 0x07, 0x0A})}, {"DC070A"}},
      {{0x0F, bytes({0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4, 5, 6, 7, 8})},
       {"{12345678-1234-5678-0102-030405060708}"}},
      {{0x11, bytes({0x00, 0x34, 0x23, 0x29, 0x29, 0x14, 0xCD, 0x01})},
       {"2012-04-06T19:12:08.000000000Z"}},
      {{0x12, bytes({0xDC, 0x07, 4, 0, 5, 0, 6, 0, 19, 0, 12, 0, 8, 0, 0x7B, 0})},
       {"2012-04-06T19:12:08.123Z"}},
      {{0x13, bytes({1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0})}, {"S-1-5-18"}},
      {{0x14, bytes({0xEF, 0xBE, 0xAD, 0xDE})}, {"0xdeadbeef"}},
      {{0x15, bytes({1, 0, 0, 0, 0, 0, 0, 0x80})}, {"0x8000000000000001"}},
      {{0x00, {}}, {""}},
      {{0x81, bytes({'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0})}, {"a", "bc"}},
  };
  std::vector<EvtxEvent> events;
  for (const auto& c : cases) {
    EvtxEvent e = ServiceEvent(kBoot);
    e.user_data = {c.value};
    e.sid = {1, 1, 0, 0, 0, 0, 0, 5, 19, 0, 0, 0};
    events.push_back(e);
  }
  // One event with every value at once, through the same templates again.
  EvtxEvent all = ServiceEvent(kBoot);
  all.sid = events.front().sid;
  std::vector<std::string> all_strings;
  for (const auto& c : cases) {
    all.user_data.push_back(c.value);
    all_strings.insert(all_strings.end(), c.strings.begin(), c.strings.end());
  }
  events.push_back(all);
  events.push_back(all);

  std::vector<ReadRecord> records;
  ASSERT_TRUE(ReadAll(EvtxFile({EvtxChunk(1, events)}, 0, 0, 1), &records));
  ASSERT_EQ(records.size(), events.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::vector<std::string>& expected =
        i < std::size(cases) ? cases[i].strings : all_strings;
    EXPECT_EQ(records[i].strings, expected)
        << "type " << (i < std::size(cases) ? +cases[i].value.type : -1);
    EXPECT_EQ(records[i].user, "S-1-5-19") << i;
    EXPECT_EQ(records[i].source, "Service Control Manager") << i;
    EXPECT_EQ(records[i].event_id, 0x40001B7Cu) << i;
  }
}

// The record's fields: the source's own name before the provider's, the
// qualifiers in the upper bits, the level as the event type, the task as
// the category, and the binary data apart from the strings.
TEST_F(EvtxReaderTest, TheRecordTakesEachFieldFromItsPlace) {
  EvtxEvent e = Boot(kBoot);
  e.provider = "Microsoft-Windows-Kernel-General";
  e.source_name = "EventLog";
  e.level = 2;
  e.task = 7;
  e.written = FiletimeOf(kBoot + 5);
  EvtxEvent plain = ServiceEvent(kBoot + 10);
  plain.qualifiers = 0;
  plain.level = 3;
  std::vector<ReadRecord> records;
  ASSERT_TRUE(ReadAll(EvtxFile({EvtxChunk(7, {e, plain})}, 0, 0, 1), &records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].number, 7u);
  EXPECT_EQ(records[0].source, "EventLog");
  EXPECT_EQ(records[0].event_id, 0x80001779u);
  EXPECT_EQ(records[0].type, static_cast<unsigned>(EVENTLOG_ERROR_TYPE));
  EXPECT_EQ(records[0].category, 7u);
  EXPECT_EQ(records[0].time_generated, static_cast<unsigned>(kBoot));
  EXPECT_EQ(records[0].time_written, static_cast<unsigned>(kBoot + 5));
  EXPECT_EQ(records[0].strings,
            (std::vector<std::string>{"6.01.", "7601", "Service Pack 1", "Multiprocessor Free",
                                      "17514", "DC070400"}));
  EXPECT_EQ(records[1].source, "Service Control Manager");
  EXPECT_EQ(records[1].event_id, 7036u);
  EXPECT_EQ(records[1].type, static_cast<unsigned>(EVENTLOG_WARNING_TYPE));
}

// System values of other types than Windows writes: each field is read
// from the value's text, as the event's XML shows it. Most of these are
// where the quick way of reading a value stops and the general way takes
// over; the log is read both ways as it is written (WriteCraftedLog).
TEST_F(EvtxReaderTest, SystemValuesOfOtherTypesAreReadFromTheirText) {
  const auto utf16 = [](const std::string& text) {
    std::vector<unsigned char> units;
    for (const char c : text) units.insert(units.end(), {static_cast<unsigned char>(c), 0});
    return units;
  };
  const std::vector<unsigned char> sid16 = [] {
    std::vector<unsigned char> sid = {1, 16, 0, 0, 0, 0, 0, 5};
    sid.resize(8 + 4 * 16, 1);
    return sid;
  }();
  const auto event_id = [](const ReadRecord& r) { return std::to_string(r.event_id); };
  const auto type = [](const ReadRecord& r) { return std::to_string(r.type); };
  const auto generated = [](const ReadRecord& r) { return std::to_string(r.time_generated); };
  const auto computer = [](const ReadRecord& r) { return r.computer; };
  const auto user = [](const ReadRecord& r) { return r.user; };
  const auto strings = [](const ReadRecord& r) {
    std::string all;
    for (const std::string& s : r.strings) all += "[" + s + "]";
    return all;
  };
  const std::string boot = std::to_string(kBoot);
  const struct {
    std::size_t index;  // as EvtxEvent::values_as
    EvtxValue value;
    std::function<std::string(const ReadRecord&)> field;
    std::optional<std::string> want;  // none: the read fails as corrupt
  } cases[] = {
      {3, {0x08, {0x79, 0x17, 0, 0}}, event_id, "2147489657"},  // UInt32 6009
      {3, {0x01, utf16("6009")}, event_id, "2147489657"},
      {3, {0x05, {0xFF, 0xFF}}, event_id, "2147483648"},           // Int16 -1: no number
      {2, {0x0A, {0, 0x40, 0, 0, 1, 0, 0, 0}}, event_id, "6009"},  // past 32 bits: none
      {4, {0x08, {2, 0, 0, 0}}, type, "1"},
      {4, {0x01, utf16("3")}, type, "2"},
      {6, {0x12, {0xDC, 0x07, 4, 0, 5, 0, 6, 0, 19, 0, 12, 0, 8, 0, 0x7B, 0}}, generated, boot},
      {6, {0x01, utf16("2012-04-06T19:12:08.5Z")}, generated, boot},
      {6, {0x11, {0, 0, 0, 0, 0, 0, 0, 0}}, generated, std::nullopt},  // 1601
      {6,
       {0x12, {0xDC, 0x07, 13, 0, 0, 0, 6, 0, 19, 0, 12, 0, 8, 0, 0, 0}},
       generated,
       std::nullopt},
      {8, {0x02, {'P', 'C', '-', 'A'}}, computer, "PC-A"},
      {9, {0x01, utf16("S-1-5-18")}, user, "S-1-5-18"},
      {9, {0x13, sid16}, user, ""},  // more sub-authorities than Windows allows
      {9, {0x13, {1, 2, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}}, user, std::nullopt},  // cut short
      {10, {0x81, utf16(std::string("a\0b\0", 4))}, strings, "[a][b][7601]"},
      {10, {0x0A, {123, 0, 0, 0, 0, 0, 0, 0}}, strings, "[123][7601]"},
  };
  for (const auto& c : cases) {
    EvtxEvent e = Boot(kBoot);
    e.strings = {"6.01.", "7601"};
    e.binary.clear();
    e.values_as[c.index] = c.value;
    std::vector<ReadRecord> records;
    const bool whole = ReadAll(EvtxFile({EvtxChunk(1, {e})}, 0, 0, 1), &records);
    const std::string what =
        "value " + std::to_string(c.index) + " of type " + std::to_string(c.value.type);
    if (!c.want) {
      EXPECT_FALSE(whole) << what;
      continue;
    }
    ASSERT_TRUE(whole) << what;
    ASSERT_EQ(records.size(), 1u) << what;
    EXPECT_EQ(c.field(records[0]), *c.want) << what;
  }
}

// A creation time that a record's 32-bit seconds since 1970 cannot hold is
// damage: the read fails and uptime says the log is corrupt, never a
// made-up span. A time written it cannot hold is handed out as the
// creation time: exported logs have 0 there.
TEST_F(EvtxReaderTest, ACreationTimeARecordCannotHoldIsDamageAWrittenTimeIsNot) {
  for (const std::int64_t written :
       {std::int64_t{-11644473600}, std::int64_t{-86400}, std::int64_t{0x100000000}}) {
    EvtxEvent boot = Boot(kBoot);
    boot.written = FiletimeOf(written);
    std::vector<ReadRecord> records;
    ASSERT_TRUE(ReadAll(EvtxFile({EvtxChunk(1, {Boot(kBoot - 99), boot})}, 0, 0, 1), &records))
        << written;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].time_written, static_cast<unsigned>(kBoot)) << written;
    EXPECT_EQ(records[1].time_generated, static_cast<unsigned>(kBoot)) << written;
  }
  const struct {
    std::int64_t created;
    std::int64_t written;
    const char* what;
  } cases[] = {
      {-1, kBoot, "created before 1970"},
      {0x100000000, kBoot, "created after 2106"},
      {-11644473600, kBoot, "created at 0"},
      {-11644473600, -11644473600, "created and written at 0"},
  };
  for (const auto& c : cases) {
    EvtxEvent boot = Boot(kBoot);
    boot.created = FiletimeOf(c.created);
    boot.written = FiletimeOf(c.written);
    const std::vector<unsigned char> log =
        EvtxFile({EvtxChunk(1, {Boot(kBoot - 99), boot, ServiceEvent(kBoot)})}, 0, 0, 1);
    std::vector<ReadRecord> records;
    DWORD error = 0;
    EXPECT_FALSE(ReadAll(log, &records, &error)) << c.what;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << c.what;
    UptimeRun run;
    run.eventlog_dir = logs_.path();
    const ProgramResult result = RunUptime(run, {"/s", "CRAFTED"});
    EXPECT_EQ(result.status, 255) << c.what;
    EXPECT_EQ(result.out, kCorrupt) << c.what;
  }
}

// Damage that the checksums do not show (they were made anew) reaches the
// reader: the read that meets it fails, records in newer chunks are read,
// and the boot search never takes an older boot for the newest.
TEST_F(EvtxReaderTest, DamageBehindValidChecksumsFailsTheReadThatReachesIt) {
  std::vector<std::vector<unsigned char>> chunks = Chunks(4, 30, {0, 1});
  std::vector<unsigned char> log = EvtxFile(chunks, 0, 3, 4);
  // The newest boot record's BinXML (chunk 1, its first record) loses its
  // template instance's token.
  const std::size_t boot = kHeader + kChunk + 512;
  log[boot + 24 + 4] = 0x7F;
  SealEvtx(&log);
  WriteCraftedLog(logs_.path() + "/CRAFTED.evtx", log);
  std::optional<SystemLog> opened("CRAFTED");
  const HANDLE handle = opened->get();
  ASSERT_NE(handle, nullptr);
  std::vector<unsigned char> buffer(0x7FFFF);
  DWORD read = 0, needed = 0;
  unsigned expected = 1119;
  while (ReadEventLogA(handle, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                       4096, &read, &needed)) {
    EVENTLOGRECORD head;
    for (DWORD at = 0; at < read; at += head.Length) {
      std::memcpy(&head, buffer.data() + at, sizeof head);
      ASSERT_EQ(head.RecordNumber, expected--);
    }
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT));
  EXPECT_EQ(expected, 1030u);  // 1031 to 1119 read; 1030 is the damaged one
  // Seeking past the damage reads the older records again.
  ASSERT_TRUE(ReadEventLogA(handle, EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ, 1029,
                            buffer.data(), 200, &read, &needed));
  opened.reset();

  UptimeRun run;
  run.eventlog_dir = logs_.path();
  const ProgramResult result = RunUptime(run, {"/s", "CRAFTED"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, kCorrupt);
}

// Cut at any length short of its last chunk, a log is damaged; every field
// of the file's and of a chunk's header at 0 and at its largest value either
// changes nothing the log holds or is damage, never a shorter log.
TEST_F(EvtxReaderTest, TruncationAndEveryHeaderFieldAtItsLimits) {
  const std::vector<unsigned char> log = EvtxFile(Chunks(3, 30, {1}), 0, 2, 3);
  std::vector<ReadRecord> sound;
  ASSERT_TRUE(ReadAll(log, &sound));
  ASSERT_EQ(sound.size(), 90u);
  const auto outcome = [&](const std::vector<unsigned char>& bytes) {
    std::vector<ReadRecord> records;
    DWORD error = 0;
    if (ReadAll(bytes, &records, &error))
      return records == sound ? std::string("same") : std::string("different");
    return error == ERROR_EVENTLOG_FILE_CORRUPT ? std::string("corrupt")
                                                : "error " + std::to_string(error);
  };
  for (std::size_t size = 0; size < log.size(); size += size < 600 ? 37 : 7919) {
    EXPECT_EQ(
        outcome(std::vector<unsigned char>(log.begin(), log.begin() + static_cast<long>(size))),
        "corrupt")
        << "cut at " << size;
  }

  const std::size_t middle = kHeader + kChunk;  // the second chunk
  const struct {
    std::size_t at;
    int width;
    const char* at_zero;
    const char* at_max;
  } fields[] = {
      {8, 8, "same", "corrupt"},      // oldest chunk: past the file's end, the file was cut
      {16, 8, "same", "corrupt"},     // current chunk: the chunks' own numbers count
      {24, 8, "same", "same"},        // next record number
      {32, 4, "corrupt", "corrupt"},  // header size
      {36, 2, "same", "same"},        // minor version
      {38, 2, "corrupt", "corrupt"},  // major version
      {40, 2, "corrupt", "corrupt"},  // header block size
      {42, 2, "same", "same"},        // chunk count, which a log that has not wrapped does not need
      {120, 4, "same", "same"},       // flags
      {middle + 8, 8, "same", "same"},              // the chunk's first record counted in the file
      {middle + 16, 8, "same", "same"},             // and its last
      {middle + 24, 8, "corrupt", "corrupt"},       // its first record number
      {middle + 32, 8, "corrupt", "corrupt"},       // its last record number
      {middle + 40, 4, "corrupt", "corrupt"},       // its header size
      {middle + 44, 4, "corrupt", "corrupt"},       // its last record's offset
      {middle + 48, 4, "corrupt", "corrupt"},       // its free space's offset
      {middle + 120, 4, "same", "same"},            // its flags
      {middle + 512 + 4, 4, "corrupt", "corrupt"},  // its first record's size
      {middle + 512 + 8, 8, "corrupt", "corrupt"},  // its first record's number
  };
  for (const auto& f : fields) {
    for (const bool max : {false, true}) {
      std::vector<unsigned char> changed = log;
      Store(&changed, f.at, max ? ~0ull : 0, f.width);
      SealEvtx(&changed);
      EXPECT_EQ(outcome(changed), max ? f.at_max : f.at_zero)
          << "field at " << f.at << (max ? " at max" : " at 0");
    }
  }

  // Every byte of a record's BinXML flipped, the checksums made anew: the
  // log reads whole or is damage; a flip may change a value, never the
  // number or order of the records.
  const std::size_t record = middle + 512;
  std::uint32_t size = 0;
  std::memcpy(&size, &log[record + 4], 4);
  for (std::size_t at = record + 24; at < record + size - 4; ++at) {
    std::vector<unsigned char> flipped = log;
    flipped[at] ^= 0xFF;
    SealEvtx(&flipped);
    std::vector<ReadRecord> records;
    DWORD error = 0;
    if (ReadAll(flipped, &records, &error)) {
      ASSERT_EQ(records.size(), sound.size()) << "byte " << at;
      for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i].number, sound[i].number);
    } else {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << "byte " << at;
    }
  }
}

// An event whose BinXML (written over the first record's, which is long
// enough) refers to itself or nests deeper than any event does is damage,
// read in bounded time and memory.
TEST_F(EvtxReaderTest, SelfReferenceAndDeepNestingAreDamage) {
  const auto put = [](std::vector<unsigned char>* bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes->push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  const std::uint32_t binxml = 512 + 24;  // in the chunk
  // A template whose definition holds an instance of itself.
  std::vector<unsigned char> self = {0x0F, 1, 1, 0, 0x0C, 1};
  put(&self, 0, 4);
  const std::uint32_t definition = binxml + static_cast<std::uint32_t>(self.size()) + 4;
  put(&self, definition, 4);
  put(&self, 0, 4);
  self.insert(self.end(), 16, 0);
  put(&self, 15, 4);
  for (int b : {0x0F, 1, 1, 0, 0x0C, 1, 0, 0, 0, 0}) self.push_back(static_cast<unsigned char>(b));
  put(&self, definition, 4);
  self.push_back(0);
  put(&self, 0, 4);
  self.push_back(0);
  // Elements nested 40 deep, all named "a", each closed again.
  std::vector<unsigned char> deep = {0x0F, 1, 1, 0};
  std::uint32_t name = 0;
  for (int level = 0; level < 40; ++level) {
    for (int b : {0x01, 0xFF, 0xFF, 0, 0, 0, 0}) deep.push_back(static_cast<unsigned char>(b));
    if (level == 0) {
      name = binxml + static_cast<std::uint32_t>(deep.size()) + 4;
      put(&deep, name, 4);
      for (int b : {0, 0, 0, 0, 0, 0, 1, 0, 0x61, 0, 0, 0})
        deep.push_back(static_cast<unsigned char>(b));
    } else {
      put(&deep, name, 4);
    }
    deep.push_back(0x02);
  }
  deep.insert(deep.end(), 40, 0x04);
  deep.push_back(0x00);
  for (const auto& binxml_bytes : {self, deep}) {
    std::vector<unsigned char> chunk = EvtxChunk(1, {Boot(kBoot), ServiceEvent(kBoot)});
    std::uint32_t size = 0;
    std::memcpy(&size, &chunk[512 + 4], 4);
    ASSERT_LT(binxml_bytes.size(), size - 28u);
    std::copy(binxml_bytes.begin(), binxml_bytes.end(), chunk.begin() + binxml);
    std::vector<unsigned char> log = EvtxFile({chunk}, 0, 0, 1);
    std::vector<ReadRecord> records;
    DWORD error = 0;
    EXPECT_FALSE(ReadAll(log, &records, &error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT));
    EXPECT_EQ(records.size(), 0u);  // the damaged record is the oldest; a walk forwards stops there
  }
}

// A template's plan is kept from one chunk for the next only where its
// template means the same there: its body the same but for where its names
// lie, each name the same text. The templates' GUIDs stay the same through
// every change. Each chunk of a log reads as it reads alone, its templates
// and names where the chunk before had them or, after an event of another
// template first, elsewhere and written there.
TEST_F(EvtxReaderTest, APlanKeptFromTheChunkBeforeServesOnlyTheSameBytes) {
  const std::vector<EvtxEvent> events = {ServiceEvent(kBoot - 60), Boot(kBoot)};
  EvtxEvent other = ServiceEvent(kBoot - 120);
  other.strings = {"a", "b", "c", "d", "e", "f", "g"};
  const auto find_last = [](const std::vector<unsigned char>& chunk,
                            const std::vector<unsigned char>& bytes) {
    const auto found = std::find_end(chunk.begin(), chunk.end(), bytes.begin(), bytes.end());
    EXPECT_NE(found, chunk.end());
    return static_cast<std::size_t>(found - chunk.begin());
  };
  const struct {
    const char* what;
    std::function<void(std::vector<unsigned char>*)> change;
  } cases[] = {
      {"nothing", [](std::vector<unsigned char>*) {}},
      // Written by the chunk's first template, which the others refer to.
      {"a name's text",
       [](std::vector<unsigned char>* chunk) {
         const std::vector<unsigned char> name = {'E', 0,   'v', 0,   'e', 0,   'n',
                                                  0,   't', 0,   'I', 0,   'D', 0};
         const auto at = std::search(chunk->begin(), chunk->end(), name.begin(), name.end());
         ASSERT_NE(at, chunk->end());
         at[12] = 'X';
       }},
      // The first template's first name, written in place, referred to
      // where a value holds a copy of it; the bytes after the reference,
      // no longer skipped, read as BinXML.
      {"a name written in place referred to elsewhere",
       [](std::vector<unsigned char>* chunk) {
         const std::vector<unsigned char> event = {'E', 0, 'v', 0, 'e', 0, 'n', 0, 't', 0, 0, 0};
         const std::vector<unsigned char> value = {'M', 0, 'u', 0, 'l', 0, 't', 0};
         const auto text = std::search(chunk->begin(), chunk->end(), event.begin(), event.end());
         const auto copy = std::search(chunk->begin(), chunk->end(), value.begin(), value.end());
         ASSERT_NE(text, chunk->end());
         ASSERT_NE(copy, chunk->end());
         const auto name = static_cast<std::uint32_t>(text - chunk->begin() - 8);
         std::uint32_t reference = 0;
         std::memcpy(&reference, &(*chunk)[name - 4], 4);
         ASSERT_EQ(reference, name);
         std::copy(text - 8, text + 12, copy);
         Store(chunk, name - 4, static_cast<std::uint64_t>(copy - chunk->begin()), 4);
       }},
      // The boot's event number taken from its level's value: the same
      // GUID and size, another body.
      {"the template's body",
       [&](std::vector<unsigned char>* chunk) {
         (*chunk)[find_last(*chunk, {0x0D, 3, 0, 0x06}) + 1] = 4;
       }},
  };
  for (const bool moved : {false, true}) {
    std::vector<EvtxEvent> newer_events = events;
    if (moved) newer_events.insert(newer_events.begin(), other);
    std::vector<ReadRecord> unchanged;
    for (const auto& test : cases) {
      const std::string what = std::string(test.what) + (moved ? ", moved" : "");
      std::vector<unsigned char> newer = EvtxChunk(1002, newer_events);
      test.change(&newer);
      std::vector<ReadRecord> both;
      std::vector<ReadRecord> alone;
      std::vector<ReadRecord> newer_alone;
      DWORD both_error = 0;
      DWORD newer_error = 0;
      const bool newer_read = ReadAll(EvtxFile({newer}, 0, 0, 1), &newer_alone, &newer_error);
      EXPECT_EQ(ReadAll(EvtxFile({EvtxChunk(1000, events), newer}, 0, 1, 2), &both, &both_error),
                newer_read)
          << what;
      if (!newer_read) {
        EXPECT_EQ(both_error, newer_error) << what;
      }
      ASSERT_TRUE(ReadAll(EvtxFile({EvtxChunk(1000, events)}, 0, 0, 1), &alone)) << what;
      if (unchanged.empty()) {
        unchanged = newer_alone;
      } else {
        EXPECT_NE(newer_alone, unchanged) << what << ": the change changes nothing";
      }
      alone.insert(alone.end(), newer_alone.begin(), newer_alone.end());
      EXPECT_EQ(both, alone) << what;
    }
  }
}

// Every byte of a template's body counts where a plan is kept: the boot's
// template, defined in a chunk after another event's template (its
// names then elsewhere and its body at another offset than in the chunk
// before), each byte of its body changed in turn. The log reads as its
// chunks read alone.
TEST_F(EvtxReaderTest, AKeptPlanServesNoTemplateWithAByteOfItsBodyChanged) {
  const std::vector<EvtxEvent> events = {ServiceEvent(kBoot - 60), Boot(kBoot)};
  EvtxEvent other = ServiceEvent(kBoot - 120);
  other.strings = {"a", "b", "c", "d", "e", "f", "g"};
  const std::vector<unsigned char> older = EvtxChunk(1000, events);
  std::vector<ReadRecord> older_alone;
  ASSERT_TRUE(ReadAll(EvtxFile({older}, 0, 0, 1), &older_alone));
  const std::vector<unsigned char> newer = EvtxChunk(1002, {other, events[0], events[1]});
  const auto load32 = [&](std::uint32_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, &newer[at], 4);
    return value;
  };
  // The boot, the chunk's last record, carries its template's definition.
  std::uint32_t record = 512;
  for (int i = 0; i < 2; ++i) record += load32(record + 4);
  const std::uint32_t instance = record + 24 + 4;  // past the fragment header
  ASSERT_EQ(newer[instance], 0x0C);
  const std::uint32_t definition = load32(instance + 6);
  ASSERT_EQ(definition, instance + 10);
  const std::uint32_t body = definition + 24;
  const std::uint32_t size = load32(definition + 20);
  for (std::uint32_t at = body; at < body + size; ++at) {
    std::vector<unsigned char> changed = newer;
    changed[at] ^= 0xFF;
    std::vector<ReadRecord> both;
    std::vector<ReadRecord> alone = older_alone;
    std::vector<ReadRecord> changed_alone;
    DWORD both_error = 0;
    DWORD alone_error = 0;
    const bool read = ReadAll(EvtxFile({changed}, 0, 0, 1), &changed_alone, &alone_error);
    ASSERT_EQ(ReadAll(EvtxFile({older, changed}, 0, 1, 2), &both, &both_error), read)
        << "byte " << at - body;
    if (!read) {
      ASSERT_EQ(both_error, alone_error) << "byte " << at - body;
      continue;
    }
    alone.insert(alone.end(), changed_alone.begin(), changed_alone.end());
    ASSERT_EQ(both, alone) << "byte " << at - body;
  }
}

// Every refusal says why and where, on request: one line on standard error
// per damage met, naming the kind of damage and its file offset, for the
// .evtx reader's families of damage and the .evt reader's. Standard output
// is the same with the trace and without it, and without it standard
// error says nothing.
TEST_F(EvtxReaderTest, EveryRefusalSaysWhyAndWhereOnRequest) {
  // The boot only in the oldest chunk: the search walks through the others.
  const std::vector<std::vector<unsigned char>> chunks = Chunks(4, 30, {0});
  const std::vector<unsigned char> log = EvtxFile(chunks, 0, 3, 4);
  const std::size_t second = kHeader + 2 * kChunk;  // records 1060 to 1089
  const std::size_t newest = kHeader + 3 * kChunk;
  const auto changed = [&](std::size_t at, std::uint64_t value, int width, bool seal) {
    std::vector<unsigned char> bytes = log;
    Store(&bytes, at, value, width);
    if (seal) SealEvtx(&bytes);
    return bytes;
  };
  std::vector<EvtxEvent> late;
  for (int i = 0; i < 30; ++i) late.push_back(ServiceEvent(kBoot + i));
  late[5].created = FiletimeOf(-1);
  std::vector<std::vector<unsigned char>> with_late = chunks;
  with_late[2] = EvtxChunk(1060, late);
  const struct {
    std::vector<unsigned char> log;
    std::string offset;  // empty: any
    const char* reason;
  } cases[] = {
      {changed(10, 7, 1, false), "124", "file header: checksum does not match"},
      {changed(0, 0, 1, true), "0", "file header: no file signature"},
      {changed(second + 100, 0xAA, 1, false), std::to_string(second),
       "chunk header damaged: the records it held are lost"},
      {changed(second + 1000, 0xAA, 1, false), std::to_string(second + 52),
       "chunk records: checksum does not match"},
      {changed(newest + 1000, 0xAA, 1, false), std::to_string(newest + 52),
       "chunk records: checksum does not match"},
      {changed(second + 512 + 4, 9, 4, true), std::to_string(second + 512 + 4),
       "record header: size does not add up"},
      {changed(second + 512 + 8, 7, 8, true), std::to_string(second + 512 + 8),
       "record header: number out of sequence"},
      {changed(second + 512 + 28, 0x7F, 1, true), std::to_string(second + 512 + 28),
       "BinXML: a token no event holds"},
      {EvtxFile(with_late, 0, 3, 4), "", "event: creation time a record cannot hold"},
      {EvtxFile({chunks[0], chunks[1], chunks[3]}, 0, 2, 3), std::to_string(second),
       "records lost: no chunk holds the numbers below this chunk's"},
  };
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  const std::string path = logs_.path() + "/CRAFTED.evtx";
  for (const auto& c : cases) {
    WriteCraftedLog(path, c.log);
    run.trace = "";
    const ProgramResult quiet = RunUptime(run, {"/s", "CRAFTED"});
    EXPECT_EQ(quiet.err, "") << c.reason;
    run.trace = "1";
    const ProgramResult traced = RunUptime(run, {"/s", "CRAFTED"});
    EXPECT_EQ(traced.status, 255) << c.reason;
    EXPECT_EQ(traced.out, quiet.out) << c.reason;
    const std::string head = path + ": offset " + c.offset;
    EXPECT_EQ(traced.err.rfind(head, 0), 0u) << c.reason << ": " << traced.err;
    EXPECT_EQ(traced.err.substr(traced.err.find(": ", path.size() + 2) + 2),
              std::string(c.reason) + "\n")
        << traced.err;
  }

  // The classic reader's verdicts pass the same way.
  logs_.Add("CLASSIC", "1 100 info 6009 EventLog\n2 200 info 7036 Service\n");
  std::vector<unsigned char> classic = ReadLogFile(logs_.path() + "/CLASSIC.evt");
  classic[4] ^= 0x01;
  WriteCraftedLog(logs_.path() + "/CLASSIC.evt", classic);
  run.trace = "1";
  const ProgramResult traced = RunUptime(run, {"/s", "CLASSIC"});
  EXPECT_EQ(traced.status, 255);
  EXPECT_EQ(traced.err, logs_.path() + "/CLASSIC.evt: offset 4: file header: no signature\n");
}

}  // namespace
