// Many pieces of a saved log read in one call: each piece as a read call of
// its own gives it, through io_uring where the kernel lends one and a read
// call each where it refuses (the tests run once more with io_uring
// refused, tests/support/without_io_uring.c), from the disk or from memory,
// and a file cut meanwhile fails at the first piece that is gone.
#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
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

// Which way the pieces not in memory take in this process.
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

// Where the pieces come from: the file's pages in memory, or not there.
enum class Pages { kInMemory, kOnDisk };

// Puts the file's pages where `pages` says; false where the host keeps
// them in memory whatever it is asked (tmpfs).
bool PutPages(const std::string& path, Pages pages) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool there = true;
  if (pages == Pages::kOnDisk) {
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    // The file is the test's own: mincore tells whether its first page is
    // in memory.
    void* first_page = mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0);
    unsigned char in_memory = 1;
    there =
        first_page != MAP_FAILED && mincore(first_page, 1, &in_memory) == 0 && (in_memory & 1) == 0;
    if (first_page != MAP_FAILED) munmap(first_page, 1);
  } else {
    std::vector<unsigned char> all(1 << 16);
    while (read(fd, all.data(), all.size()) > 0) {
    }
  }
  close(fd);
  return there;
}

const char* Named(Pages pages) {
  return pages == Pages::kInMemory ? "pages in memory" : "pages on disk";
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    RecordProperty("pieces_not_in_memory_read_by", WayOfReading());
  }

  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir_.path() + "/" + name;
    EXPECT_TRUE(WriteBytes(path, bytes)) << path;
    return path;
  }

  SavedLogDir dir_;
};

TEST_F(LogFileTest, ManyPiecesCopiedAtOnceAreWhatAReadOfEachGives) {
  const std::vector<unsigned char> content = RandomBytes(1000003);
  const std::string path = Write("pieces", content);
  // Fewer pieces than a ring is worth and more than one call of it takes;
  // pieces that cross the end of the file or lie past it, overlap or repeat,
  // or are larger than a chunk.
  const struct {
    std::uint64_t first;
    std::uint64_t stride;
    std::size_t pieces;
    std::uint32_t count;
  } cases[] = {
      {4096, 65536, 15, 512}, {0, 2048, 600, 512},        {7, 513, 1000, 512},
      {100, 0, 70, 4096},     {999999, 1, 3, 4},          {0, 100000, 10, 70000},
      {1000003, 512, 1, 512}, {1000000 - 512, 1, 1, 512},
  };
  for (const Pages pages : {Pages::kInMemory, Pages::kOnDisk}) {
    if (!PutPages(path, pages)) {
      RecordProperty("pages_on_disk", "not here: the host keeps the file in memory");
      continue;
    }
    for (const auto& c : cases) {
      PutPages(path, pages);
      LogFile file;
      ASSERT_EQ(file.Open(path), static_cast<DWORD>(ERROR_SUCCESS));
      std::vector<unsigned char> into(c.pieces * c.count, 0xEE);
      std::size_t whole = 0;
      while (whole < c.pieces && c.first + whole * c.stride + c.count <= content.size()) ++whole;
      EXPECT_EQ(file.CopyStrided(c.first, c.stride, c.pieces, c.count, into.data()), whole)
          << Named(pages) << ", first " << c.first << ", stride " << c.stride;
      for (std::size_t i = 0; i < whole; ++i) {
        ASSERT_EQ(std::memcmp(into.data() + i * c.count, content.data() + c.first + i * c.stride,
                              c.count),
                  0)
            << Named(pages) << ", first " << c.first << ", stride " << c.stride << ", piece " << i;
      }
    }
  }
}

// The log's bytes were opened at one size and the file cut below it: the
// pieces from the first one that is gone fail, as one read each would.
TEST_F(LogFileTest, AFileCutWhileItIsReadFailsAtTheFirstPieceGone) {
  constexpr std::uint32_t kApart = 2048;
  const std::vector<unsigned char> content = RandomBytes(600 * kApart);
  const struct {
    std::uint32_t cut_to;
    std::size_t first_gone;
  } cases[] = {
      {599 * kApart + 512, 600},  // the last piece whole
      {599 * kApart + 511, 599}, {300 * kApart + 100, 300}, {256 * kApart, 256}, {0, 0},
  };
  std::vector<unsigned char> into(600 * 512);
  for (const Pages pages : {Pages::kInMemory, Pages::kOnDisk}) {
    for (const auto& c : cases) {
      const std::string path = Write("cut", content);
      FileBytes bytes;
      ASSERT_EQ(bytes.Open(path), static_cast<DWORD>(ERROR_SUCCESS));
      ASSERT_EQ(truncate(path.c_str(), c.cut_to), 0);
      PutPages(path, pages);
      std::fill(into.begin(), into.end(), 0);
      EXPECT_EQ(bytes.CopyPieces(0, kApart, 600, 512, into.data()), c.first_gone)
          << Named(pages) << ", cut to " << c.cut_to;
      for (std::size_t i = 0; i < c.first_gone; ++i) {
        ASSERT_EQ(std::memcmp(into.data() + i * 512, content.data() + i * kApart, 512), 0)
            << Named(pages) << ", cut to " << c.cut_to << ", piece " << i;
      }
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
