// The bytes of a log by offset: a log built in memory, or a saved log read
// from its file a window at a time. A file is never mapped: one that
// shrinks while it is read makes a read fail, not the program.
#ifndef UPTIME_PLATFORM_LOGS_LOG_BYTES_H
#define UPTIME_PLATFORM_LOGS_LOG_BYTES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "log_file.h"

class LogBytes {
 public:
  virtual ~LogBytes() = default;

  // The log's size when it was opened; every offset asked for lies below it.
  virtual std::uint32_t Size() const = 0;

  // The bytes [offset, offset + count), valid until the next call; nullptr
  // when they are no longer there or cannot be read.
  virtual const unsigned char* At(std::uint32_t offset, std::uint32_t count) = 0;
};

class MemoryBytes : public LogBytes {
 public:
  explicit MemoryBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t Size() const override { return static_cast<std::uint32_t>(bytes_.size()); }
  const unsigned char* At(std::uint32_t offset, std::uint32_t /*count*/) override {
    return bytes_.data() + offset;
  }

 private:
  std::vector<unsigned char> bytes_;
};

class FileBytes : public LogBytes {
 public:
  // Opens the file (see LogFile::Open); a file of 4 GiB or more is no log.
  DWORD Open(const std::string& path);

  std::uint32_t Size() const override { return size_; }
  const unsigned char* At(std::uint32_t offset, std::uint32_t count) override;

 private:
  LogFile file_;
  std::uint32_t size_ = 0;
  std::vector<unsigned char> window_;  // holds window_length_ bytes of the file from window_start_ on
  std::uint32_t window_start_ = 0;
  std::uint32_t window_length_ = 0;
  std::vector<unsigned char> large_;  // what does not fit the window
};

#endif
