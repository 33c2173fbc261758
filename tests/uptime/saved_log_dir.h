// A temporary folder of saved logs, removed with the object.
#ifndef UPTIME_TESTS_SAVED_LOG_DIR_H
#define UPTIME_TESTS_SAVED_LOG_DIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evt_fixture.h"
#include "evtx_evaluations.h"

class SavedLogDir {
 public:
  SavedLogDir() {
    char pattern[] = "/tmp/uptime-logs-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
  }
  ~SavedLogDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SavedLogDir(const SavedLogDir&) = delete;
  SavedLogDir& operator=(const SavedLogDir&) = delete;

  const std::string& path() const { return path_; }

  // Writes COMPUTER.evt from record lines.
  void Add(const std::string& computer, const std::string& lines, bool wrapped = false) const {
    ASSERT_TRUE(WriteFixtureLog(path_ + "/" + computer + ".evt", lines, wrapped)) << computer;
  }
  void AddBytes(const std::string& computer, const std::vector<unsigned char>& bytes) const {
    ASSERT_TRUE(WriteBytes(path_ + "/" + computer + ".evt", bytes)) << computer;
  }

 private:
  std::string path_;
};

// The bytes of a log file; none when it cannot be read.
inline std::vector<unsigned char> ReadLogFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a log a test made to `path`; a .evtx one is first read through
// both of the reader's ways of reading a value, which must agree.
inline void WriteCraftedLog(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (path.size() > 5 && path.compare(path.size() - 5, 5, ".evtx") == 0) {
    EXPECT_EQ(EvaluationsDiffer(bytes), "") << path;
  }
  ASSERT_TRUE(WriteBytes(path, bytes)) << path;
}

#endif
