// Real saved logs as they come off running computers (a dirty .evt, an
// .evtx whose unused tail holds leftovers of the disk, an empty .evtx),
// and each kind of damage made in a real log: every one is read to the
// boot its own records show, or refused as corrupt with its reason, never
// answered with an older boot.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include "evtx_builder.h"
#include "read_records.h"
#include "saved_log_dir.h"
#include "uptime_runs.h"

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::size_t kHeader = 4096;
constexpr std::int64_t kSampleBoot = 1333739528;  // system-win7's newest, 2012-04-06 19:12:08 UTC
constexpr std::int64_t kDirtyBoot = 1333738910;   // dirty-sysevent-xp's, 2012-04-06 19:01:50 UTC
constexpr std::size_t kDirtyHeaderEnd = 1802736;  // where its stale header says the records end
constexpr std::size_t kDirtyEndRecord = 1807988;  // where they do

std::string DataFile(const char* name) { return std::string(PROJECT_DIR) + "/tests/data/" + name; }

std::uint64_t Load(const std::vector<unsigned char>& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width; i-- > 0;) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

void Store(std::vector<unsigned char>* bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    (*bytes)[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

std::size_t SlotAt(std::size_t slot) { return kHeader + slot * kChunk; }

// The Windows 7 log, changed by `change` and sealed again.
template <typename Change>
std::vector<unsigned char> Sample(Change change) {
  std::vector<unsigned char> log = ReadLogFile(DataFile("system-win7.evtx"));
  change(&log);
  SealEvtx(&log);
  return log;
}

// The Windows 7 log with a chunk of these events after its newest (slot
// 9, records from 13650 on): newer than anything the log holds.
std::vector<unsigned char> SampleWith(const std::vector<EvtxEvent>& events) {
  return Sample([&](std::vector<unsigned char>* log) {
    const std::vector<unsigned char> chunk = EvtxChunk(13650, events);
    std::copy(chunk.begin(), chunk.end(), log->begin() + static_cast<long>(SlotAt(9)));
  });
}

// A service event after the log's newest boot that carries a boot's System
// values a day later in `parent` (a second System when it is "System").
std::vector<unsigned char> StraySystem(const char* parent) {
  EvtxEvent e = ServiceEvent(kSampleBoot + 600);
  e.stray_system = parent;
  e.stray_created = "2012-04-07T19:12:08.000Z";
  return SampleWith({ServiceEvent(kSampleBoot + 60), e});
}

// A boot after the log's newest whose creation time is `created`.
std::vector<unsigned char> BootCreated(EvtxValue created) {
  EvtxEvent boot;
  boot.written = FiletimeOf(kSampleBoot + 3600);
  boot.values_as[6] = std::move(created);
  return SampleWith({ServiceEvent(kSampleBoot + 60), boot});
}

EvtxValue SystemTime(unsigned year, unsigned month, unsigned day, unsigned millisecond = 0) {
  EvtxValue value{0x12, std::vector<unsigned char>(16, 0)};
  Store(&value.bytes, 0, year, 2);
  Store(&value.bytes, 2, month, 2);
  Store(&value.bytes, 6, day, 2);
  Store(&value.bytes, 8, 10, 2);
  Store(&value.bytes, 14, millisecond, 2);
  return value;
}

EvtxValue Text(const std::string& ascii) {
  EvtxValue value{0x01, {}};
  for (char c : ascii) value.bytes.insert(value.bytes.end(), {static_cast<unsigned char>(c), 0});
  return value;
}

// The creation time's substitution (of a FILETIME) in the template of the
// newest boot record's (13531, in chunk 8) names value 255, past the
// record's values.
void SubstitutionPastTheValues(std::vector<unsigned char>* log) {
  const std::size_t chunk = SlotAt(8);
  std::size_t record = chunk + 512;
  while (Load(*log, record + 8, 8) != 13531) record += Load(*log, record + 4, 4);
  // Fragment header, then the template instance: token, 1, id, definition.
  const std::size_t definition = chunk + Load(*log, record + 24 + 4 + 6, 4);
  const std::size_t begin = definition + 24;
  const std::size_t end = begin + Load(*log, definition + 20, 4);
  for (std::size_t at = begin; at + 4 <= end; ++at) {
    if (((*log)[at] == 0x0D || (*log)[at] == 0x0E) && (*log)[at + 3] == 0x11) {
      Store(log, at + 1, 255, 2);
      return;
    }
  }
  ADD_FAILURE() << "no FILETIME substitution in the boot record's template";
}

// The records written after the stale header of the dirty .evt, from its
// end offset on: where each lies.
std::vector<std::size_t> DirtyRecords(const std::vector<unsigned char>& log) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = kDirtyHeaderEnd; at != kDirtyEndRecord; at += Load(log, at, 4))
    offsets.push_back(at);
  return offsets;
}

template <typename Change>
std::vector<unsigned char> Dirty(Change change) {
  std::vector<unsigned char> log = ReadLogFile(DataFile("dirty-sysevent-xp.evt"));
  change(&log);
  return log;
}

class SavedLogDamageTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("EVENTLOG_DIR", logs_.path().c_str(), 1); }
  void TearDown() override { unsetenv("EVENTLOG_DIR"); }

  // The log as CRAFTED, in the format `extension` names, alone.
  void Write(const std::vector<unsigned char>& log, const std::string& extension) {
    std::remove((logs_.path() + "/CRAFTED.evt").c_str());
    std::remove((logs_.path() + "/CRAFTED.evtx").c_str());
    WriteCraftedLog(logs_.path() + "/CRAFTED" + extension, log);
  }

  // What uptime answers for a classic log whose newest boot is at `boot`.
  std::string AnswerFor(std::int64_t boot) {
    logs_.Add("CLASSIC", "1 " + std::to_string(boot) + " info 6009 EventLog\n");
    UptimeRun run;
    run.eventlog_dir = logs_.path();
    return RunUptime(run, {"/s", "CLASSIC"}).out;
  }

  SavedLogDir logs_;
};

// A .evt log copied while the service ran: its header stale and dirty, the
// records written since followed to the end-of-file record. Every record
// is read, and the newest boot is the one those late records hold.
TEST_F(SavedLogDamageTest, ADirtyEvtLogIsReadToItsEndRecord) {
  Write(ReadLogFile(DataFile("dirty-sysevent-xp.evt")), ".evt");
  std::vector<ReadRecord> records;
  ASSERT_TRUE(ReadEveryRecord("CRAFTED", true, &records));
  ASSERT_EQ(records.size(), 6063u);
  EXPECT_EQ(records.front().number, 1392u);
  EXPECT_EQ(records.back().number, 7454u);
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  const ProgramResult ours = RunUptime(run, {"/s", "CRAFTED"});
  EXPECT_EQ(ours.status, 0);
  EXPECT_EQ(ours.out, AnswerFor(kDirtyBoot));
}

// An .evtx log with no record, as Windows makes it (one empty chunk) or
// with no chunk at all, opens; its first read meets the end, and uptime
// answers as for an empty classic log.
TEST_F(SavedLogDamageTest, AnEmptyEvtxLogOpensAndItsFirstReadMeetsTheEnd) {
  std::vector<unsigned char> empty(kChunk, 0);
  std::memcpy(empty.data(), "ElfChnk", 8);
  Store(&empty, 8, 1, 8);       // first record number
  Store(&empty, 16, ~0ull, 8);  // last: none
  Store(&empty, 24, 1, 8);      // first record identifier
  Store(&empty, 32, ~0ull, 8);
  Store(&empty, 40, 128, 4);
  Store(&empty, 48, 512, 4);  // free space where the records begin
  logs_.Add("EMPTY", "");
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  const ProgramResult classic = RunUptime(run, {"/s", "EMPTY"});
  for (const auto& log :
       {EvtxFile({empty}, 0, 0, 1), EvtxFile({std::vector<unsigned char>(kChunk, 0)}, 0, 0, 1)}) {
    Write(log, ".evtx");
    HANDLE handle = OpenEventLogA("CRAFTED", "System");
    ASSERT_NE(handle, nullptr);
    std::vector<unsigned char> buffer(1024);
    DWORD read = 0, needed = 0;
    EXPECT_FALSE(ReadEventLogA(handle, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0,
                               buffer.data(), 1024, &read, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    CloseEventLog(handle);
    const ProgramResult ours = RunUptime(run, {"/s", "CRAFTED"});
    EXPECT_EQ(ours.status, classic.status);
    EXPECT_EQ(ours.out, classic.out);
  }
}

// Slots after a newest chunk that still has room, in a log that never
// wrapped, never held a record, whatever bytes they hold: the Sysmon log's
// leftovers of the disk, and the same leftovers behind the Windows 7 log.
TEST_F(SavedLogDamageTest, LeftoversAfterANewestChunkWithRoomAreNoPartOfTheLog) {
  const std::vector<unsigned char> sysmon = ReadLogFile(DataFile("sysmon-stale-tail.evtx"));
  const struct {
    std::vector<unsigned char> log;
    std::size_t records;
  } cases[] = {
      {sysmon, 358},
      {Sample([&](std::vector<unsigned char>* log) {
         std::copy(sysmon.begin() + static_cast<long>(SlotAt(9)), sysmon.end(),
                   log->begin() + static_cast<long>(SlotAt(9)));
       }),
       1601},
  };
  for (const auto& c : cases) {
    Write(c.log, ".evtx");
    std::vector<ReadRecord> records;
    EXPECT_TRUE(ReadEveryRecord("CRAFTED", true, &records));
    EXPECT_EQ(records.size(), c.records);
  }
}

// Each kind of damage, made in a real log with its checksums made right
// again: refused with the reason EVENTLOG_TRACE shows (reason empty: read,
// and the answer is the log's own newest boot).
TEST_F(SavedLogDamageTest, EveryKindOfDamageIsRefusedNeverAnOlderBoot) {
  const struct {
    const char* what;
    std::vector<unsigned char> log;
    const char* extension;
    const char* reason;
  } cases[] = {
      {"the newest chunk's header zeroed", Sample([](std::vector<unsigned char>* log) {
         std::fill_n(log->begin() + static_cast<long>(SlotAt(8)), 512, 0);
       }),
       ".evtx", "chunk header: zeros over a chunk's records"},
      {"leftovers of the disk after a newest chunk that is full",
       Sample([](std::vector<unsigned char>* log) {
         const std::vector<unsigned char> sysmon = ReadLogFile(DataFile("sysmon-stale-tail.evtx"));
         std::copy_n(sysmon.begin() + static_cast<long>(SlotAt(9)), kChunk,
                     log->begin() + static_cast<long>(SlotAt(8)));
       }),
       ".evtx", "chunk header: no chunk signature"},
      {"two chunks with the same numbers", Sample([](std::vector<unsigned char>* log) {
         std::copy_n(log->begin() + static_cast<long>(SlotAt(7)), kChunk,
                     log->begin() + static_cast<long>(SlotAt(9)));
       }),
       ".evtx", "two chunks hold the same record numbers"},
      {"two chunks whose numbers overlap", Sample([](std::vector<unsigned char>* log) {
         std::copy_n(log->begin() + static_cast<long>(SlotAt(8)), kChunk,
                     log->begin() + static_cast<long>(SlotAt(9)));
         for (std::size_t field : {8u, 16u, 24u, 32u})
           Store(log, SlotAt(9) + field, Load(*log, SlotAt(9) + field, 8) + 100, 8);
       }),
       ".evtx", "two chunks hold the same record numbers"},
      {"a substitution past the record's values", Sample(SubstitutionPastTheValues), ".evtx",
       "BinXML: a substitution of a value the event does not have"},
      {"a System inside RenderingInfo", StraySystem("RenderingInfo"), ".evtx", ""},
      {"a System inside DebugData", StraySystem("DebugData"), ".evtx", ""},
      {"a System inside an unknown element", StraySystem("Anything"), ".evtx", ""},
      {"a second System", StraySystem("System"), ".evtx", ""},
      {"February 30", BootCreated(SystemTime(2012, 2, 30)), ".evtx",
       "event: creation time a record cannot hold"},
      {"April 31", BootCreated(SystemTime(2012, 4, 31)), ".evtx",
       "event: creation time a record cannot hold"},
      {"February 29 of a common year", BootCreated(SystemTime(2013, 2, 29)), ".evtx",
       "event: creation time a record cannot hold"},
      {"millisecond 1000", BootCreated(SystemTime(2012, 4, 7, 1000)), ".evtx",
       "event: creation time a record cannot hold"},
      {"February 29 of a common year, as text", BootCreated(Text("2013-02-29T10:00:00.000Z")),
       ".evtx", "event: creation time a record cannot hold"},
      {"no creation time", BootCreated({0x00, {}}), ".evtx", "event: no creation time"},
      {"a dirty .evt whose late record is damaged",
       Dirty([](std::vector<unsigned char>* log) { (*log)[DirtyRecords(*log)[10] + 4] ^= 1; }),
       ".evt", "record: no signature"},
      {"a dirty .evt without its end record",
       Dirty([](std::vector<unsigned char>* log) { Store(log, kDirtyEndRecord, 0, 4); }), ".evt",
       "end record: not where the records lead"},
      {"a dirty .evt whose end record names another end",
       Dirty([](std::vector<unsigned char>* log) { Store(log, kDirtyEndRecord + 24, 48, 4); }),
       ".evt", "end record: its end offset is not where it lies"},
  };
  const std::string own_boot = AnswerFor(kSampleBoot);
  UptimeRun run;
  run.eventlog_dir = logs_.path();
  run.trace = "1";
  for (const auto& c : cases) {
    Write(c.log, c.extension);
    const ProgramResult result = RunUptime(run, {"/s", "CRAFTED"});
    if (c.reason[0] == '\0') {
      EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
      EXPECT_EQ(result.out, own_boot) << c.what;
      continue;
    }
    EXPECT_EQ(result.status, 255) << c.what;
    EXPECT_NE(result.out.find("The event log file is corrupted."), std::string::npos) << c.what;
    // "PATH: offset N: reason"
    const std::size_t offset = result.err.find(": offset ");
    const std::size_t reason = result.err.find(": ", offset + 2);
    EXPECT_EQ(reason == std::string::npos ? result.err : result.err.substr(reason + 2),
              std::string(c.reason) + "\n")
        << c.what;
  }
}

// A trace line shows the control bytes of the log's path escaped: a line
// end or an escape sequence in a folder's name neither splits the line
// nor reaches the terminal.
TEST_F(SavedLogDamageTest, ATraceLineEscapesThePathsControlBytes) {
  const std::string folder = logs_.path() + "/a\nb\x1b[2Jc";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  WriteCraftedLog(folder + "/CRAFTED.evtx", std::vector<unsigned char>(kHeader + kChunk, 0));
  UptimeRun run;
  run.eventlog_dir = folder;
  run.trace = "1";
  const ProgramResult result = RunUptime(run, {"/s", "CRAFTED"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err, logs_.path() +
                            "/a\\x0ab\\x1b[2Jc/CRAFTED.evtx: offset 0: file header: no file "
                            "signature\n");
}

}  // namespace
