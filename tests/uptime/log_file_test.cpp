// Many pieces of a saved log read in one call: each piece as a read call of
// its own gives it, through io_uring where the kernel lends one and a read
// call each where it refuses (the tests run once more with io_uring
// refused, tests/support/without_io_uring.c), and a file cut meanwhile
// fails at the first piece that is gone.
#include <linux/io_uring.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evtx_reader.h"
#include "log_bytes.h"
#include "log_file.h"
#include "saved_log_dir.h"

namespace {

// Which way ReadPieces takes in this process.
const char* WayOfReading() {
  io_uring_params params{};
  const long ring = syscall(__NR_io_uring_setup, 1, &params);
  if (ring < 0) return "a read call each (no io_uring here)";
  close(static_cast<int>(ring));
  return "io_uring";
}

std::vector<unsigned char> RandomBytes(std::size_t count) {
  std::minstd_rand random(37);
  std::vector<unsigned char> bytes(count);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random() >> 7);
  return bytes;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    RecordProperty("pieces_read_by", WayOfReading());
  }

  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir_.path() + "/" + name;
    EXPECT_TRUE(WriteBytes(path, bytes)) << path;
    return path;
  }

  SavedLogDir dir_;
};

TEST_F(LogFileTest, ManyPiecesReadAsAReadCallOfEachReadsThem) {
  const std::vector<unsigned char> content = RandomBytes(1000003);
  const std::string path = Write("pieces", content);
  LogFile file;
  ASSERT_EQ(file.Open(path), static_cast<DWORD>(ERROR_SUCCESS));

  // More pieces than one call of the kernel takes; some cross the end of
  // the file or lie past it, some are empty or overlap others.
  std::minstd_rand random(6009);
  const std::uint32_t counts[] = {512, 1, 0, 4096, 70000, 512, 65536};
  std::vector<FilePiece> pieces(700);
  std::vector<std::vector<unsigned char>> into(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].count = counts[i % std::size(counts)];
    pieces[i].offset = random() % (content.size() + 2 * pieces[i].count + 1);
    into[i].assign(pieces[i].count, 0xEE);
    pieces[i].into = into[i].data();
  }
  pieces[1].offset = content.size() - 1;
  pieces[3].offset = content.size();
  ASSERT_TRUE(file.ReadPieces(pieces.data(), pieces.size()));

  std::vector<unsigned char> expected;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const FilePiece& piece = pieces[i];
    expected.assign(piece.count, 0xEE);
    std::uint32_t got = 0;
    ASSERT_TRUE(file.ReadAt(piece.offset, expected.data(), piece.count, &got));
    const std::uint64_t left = piece.offset < content.size() ? content.size() - piece.offset : 0;
    ASSERT_EQ(got, std::min<std::uint64_t>(piece.count, left)) << "piece " << i;
    ASSERT_EQ(piece.got, got) << "piece " << i << " at " << piece.offset;
    ASSERT_EQ(into[i], expected) << "piece " << i << " at " << piece.offset;
    if (got > 0) {
      ASSERT_EQ(std::memcmp(into[i].data(), content.data() + piece.offset, got), 0)
          << "piece " << i;
    }
  }
}

// The log's bytes were opened at one size and the file cut below it: the
// pieces from the first one that is gone fail, as one read each would.
TEST_F(LogFileTest, AFileCutWhileItIsReadFailsAtTheFirstPieceGone) {
  constexpr std::uint32_t kApart = 2048;
  const std::vector<unsigned char> content = RandomBytes(600 * kApart);
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t piece = 0; piece < 600; ++piece) offsets.push_back(piece * kApart);
  const struct {
    std::uint32_t cut_to;
    std::size_t first_gone;
  } cases[] = {
      {599 * kApart + 512, 600},  // the last piece whole
      {599 * kApart + 511, 599}, {300 * kApart + 100, 300}, {256 * kApart, 256}, {0, 0},
  };
  std::vector<unsigned char> into(offsets.size() * 512);
  for (const auto& c : cases) {
    const std::string path = Write("cut", content);
    FileBytes bytes;
    ASSERT_EQ(bytes.Open(path), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(truncate(path.c_str(), c.cut_to), 0);
    std::fill(into.begin(), into.end(), 0);
    EXPECT_EQ(bytes.CopyPieces(offsets.data(), offsets.size(), 512, into.data()), c.first_gone)
        << "cut to " << c.cut_to;
    for (std::size_t i = 0; i < c.first_gone; ++i) {
      ASSERT_EQ(std::memcmp(into.data() + i * 512, content.data() + offsets[i], 512), 0)
          << "cut to " << c.cut_to << ", piece " << i;
    }
  }
}

// A log of more slots than one read of many takes, cut after it was opened:
// the open fails at the first slot header gone, whichever read it was in.
TEST_F(LogFileTest, AWideLogCutWhileItOpensFailsAtTheFirstSlotGone) {
  constexpr std::uint32_t kSlot = 65536;
  constexpr std::uint32_t kHeaders = 4096;
  std::vector<unsigned char> log = ReadLogFile(SAMPLE_EVTX);
  ASSERT_EQ(log.size(), kHeaders + 17 * kSlot);
  log.resize(log.size() + 300 * kSlot);  // made larger ahead of its records: 317 slots
  const struct {
    std::uint32_t cut_to;
    std::uint32_t first_slot_gone;
  } cases[] = {
      {kHeaders + 316 * kSlot + 511, 316},
      {kHeaders + 256 * kSlot + 10, 256},
      {kHeaders + 255 * kSlot + 512, 256},
      {kHeaders + 100 * kSlot, 100},
      {kHeaders + 10, 0},
  };
  setenv("EVENTLOG_TRACE", "1", 1);
  for (const auto& c : cases) {
    const std::string path = Write("wide.evtx", log);
    auto bytes = std::make_unique<FileBytes>();
    ASSERT_EQ(bytes->Open(path), static_cast<DWORD>(ERROR_SUCCESS));
    EvtxReader whole(std::move(bytes));
    EXPECT_EQ(whole.Open(), static_cast<DWORD>(ERROR_SUCCESS));

    bytes = std::make_unique<FileBytes>();
    ASSERT_EQ(bytes->Open(path), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(truncate(path.c_str(), c.cut_to), 0);
    EvtxReader cut(std::move(bytes));
    testing::internal::CaptureStderr();
    EXPECT_EQ(cut.Open(), static_cast<DWORD>(ERROR_EVENTLOG_FILE_CORRUPT)) << "cut to " << c.cut_to;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": offset " + std::to_string(kHeaders + c.first_slot_gone * kSlot) +
                  ": chunk header unreadable\n")
        << "cut to " << c.cut_to;
  }
  unsetenv("EVENTLOG_TRACE");
}

}  // namespace
