// The bytes of a log by offset: a log built in memory, or a saved log read
// from its file a window at a time. A file is never mapped: one that
// shrinks while it is read makes a read fail, not the program.
#ifndef UPTIME_PLATFORM_LOGS_LOG_BYTES_H
#define UPTIME_PLATFORM_LOGS_LOG_BYTES_H

#include <cstddef>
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
  std::uint32_t Size() const { return size_; }
  // The file's path, or what a log built in memory is called.
  const std::string& Path() const { return path_; }

  // The bytes [offset, offset + count), valid until the next call; nullptr
  // when they are no longer there or cannot be read. Most records of a walk
  // lie in the bytes at hand, so that case costs no call.
  const unsigned char* At(std::uint32_t offset, std::uint32_t count) {
    if (offset >= held_start_ && count <= held_length_ &&
        offset - held_start_ <= held_length_ - count) {
      return held_ + (offset - held_start_);
    }
    return Fetch(offset, count);
  }

  // Copies the bytes [offset, offset + count) into `into`; false when they
  // are no longer there or cannot be read.
  virtual bool CopyTo(std::uint32_t offset, std::uint32_t count, unsigned char* into);

  // Copies count bytes at each of `pieces` offsets, first and then every
  // stride bytes on, into `into` one piece after another, as CopyTo would
  // each; returns how many pieces, from the first, were copied before one
  // that is no longer there or cannot be read.
  virtual std::size_t CopyPieces(std::uint32_t first, std::uint32_t stride, std::size_t pieces,
                                 std::uint32_t count, unsigned char* into);
  // Releases what CopyPieces keeps for the next call.
  virtual void EndPieces() {}

 protected:
  // Brings the bytes asked for to hand; nullptr when it cannot.
  virtual const unsigned char* Fetch(std::uint32_t offset, std::uint32_t count) = 0;

  std::uint32_t size_ = 0;
  std::string path_;
  const unsigned char* held_ =
      nullptr;  // the bytes at hand: held_length_ of them from held_start_ on
  std::uint32_t held_start_ = 0;
  std::uint32_t held_length_ = 0;
};

// A log built in memory: all of it is at hand.
class MemoryBytes : public LogBytes {
 public:
  explicit MemoryBytes(std::vector<unsigned char> bytes, std::string name = "(log in memory)")
      : bytes_(std::move(bytes)) {
    path_ = std::move(name);
    size_ = held_length_ = static_cast<std::uint32_t>(bytes_.size());
    held_ = bytes_.data();
  }

 private:
  const unsigned char* Fetch(std::uint32_t /*offset*/, std::uint32_t /*count*/) override {
    return nullptr;
  }

  std::vector<unsigned char> bytes_;
};

// A saved log, read a window at a time.
class FileBytes : public LogBytes {
 public:
  // Opens the file (see LogFile::Open); a file of 4 GiB or more is no log.
  DWORD Open(const std::string& path);

  // Read from the file straight into place, not through the window.
  bool CopyTo(std::uint32_t offset, std::uint32_t count, unsigned char* into) override;
  std::size_t CopyPieces(std::uint32_t first, std::uint32_t stride, std::size_t pieces,
                         std::uint32_t count, unsigned char* into) override;
  void EndPieces() override { file_.EndStridedCopies(); }

 private:
  const unsigned char* Fetch(std::uint32_t offset, std::uint32_t count) override;

  LogFile file_;
  std::vector<unsigned char> window_;
  std::vector<unsigned char> large_;  // what does not fit the window
};

#endif
