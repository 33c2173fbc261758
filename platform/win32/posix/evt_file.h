// Reads a log in the .evt file format from bytes in memory (a mapped file or
// a built image) by record number, and hands records out in the layout of
// the ANSI read call. Every offset is checked against the image; a record
// that does not add up makes the read fail as a corrupt file, never read
// past the bytes.
#ifndef UPTIME_PLATFORM_POSIX_EVT_FILE_H
#define UPTIME_PLATFORM_POSIX_EVT_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "record_source.h"

namespace evt {

class LogReader : public RecordSource {
 public:
  // Checks the header and the end-of-file record. Returns ERROR_SUCCESS or
  // ERROR_EVENTLOG_FILE_CORRUPT. The bytes must outlive the reader.
  DWORD Open(const unsigned char* image, std::size_t size);

  std::uint32_t OldestNumber() const override { return oldest_.number; }
  std::uint32_t NewestNumber() const override { return newest_.number; }
  bool Holds(std::uint32_t number) const override;

  // Writes record `number` (which the log must hold) into out in the ANSI
  // layout, never past capacity; out holds the record only when it fits.
  // Sets *length to the size the record needs there. Returns ERROR_SUCCESS,
  // ERROR_INSUFFICIENT_BUFFER or ERROR_EVENTLOG_FILE_CORRUPT.
  DWORD ReadAnsi(std::uint32_t number, unsigned char* out, std::uint32_t capacity,
                 std::uint32_t* length) override;

 private:
  struct Position {
    std::uint32_t number = 1;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  std::uint32_t RingOffset(std::uint32_t offset, std::int64_t distance) const;
  std::uint32_t Word(std::uint32_t offset) const;
  bool RecordAt(std::uint32_t offset, std::uint32_t number, Position* position) const;
  // Finds the record next to `from` in the direction of record `toward`.
  bool Step(const Position& from, std::uint32_t toward, Position* next) const;
  bool Locate(std::uint32_t number, Position* position);
  const unsigned char* RecordBytes(const Position& position);

  const unsigned char* image_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t count_ = 0;
  Position oldest_{1, 0, 0};
  Position newest_{0, 0, 0};
  Position last_{1, 0, 0};  // the record found most recently; walks step from it
  std::vector<unsigned char> split_record_;  // a record that runs past the ring's end, joined
};

}  // namespace evt

#endif
