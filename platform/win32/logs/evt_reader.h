// Reads a log in the .evt file format by record number and hands records
// out in the layout of the ANSI read call. Every length and offset read
// from the log is checked: a record that does not add up, or bytes that are
// gone, make the read fail as a corrupt file.
#ifndef UPTIME_PLATFORM_LOGS_EVT_READER_H
#define UPTIME_PLATFORM_LOGS_EVT_READER_H

#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

#include "evt_format.h"
#include "log_bytes.h"
#include "log_damage.h"

// Writes the record (in the Unicode layout of the log and of the service's
// read call, `length` bytes that end with the length again) in the ANSI
// layout into *out from offset `at` on, making out larger when it needs
// more room, and sets *written to its size. False when a string or an
// offset does not lie inside the record.
bool WideRecordToAnsi(const unsigned char* record, std::uint32_t length,
                      std::vector<unsigned char>* out, std::size_t at, std::uint32_t* written);

class EvtReader : public SavedLogReader {
 public:
  explicit EvtReader(std::unique_ptr<LogBytes> bytes) : SavedLogReader(std::move(bytes)) {}

  // Checks the header, the end-of-file record and the oldest and newest
  // records. A header marked dirty is trusted only for where the records
  // written since start: they are followed from there to the end-of-file
  // record, whose offsets and numbers are the log's. Returns ERROR_SUCCESS
  // or ERROR_EVENTLOG_FILE_CORRUPT.
  DWORD Open();

  DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                  std::uint32_t* length) override;

 private:
  struct Position {
    std::uint32_t number = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  // The records lie in a ring from the end of the header to the end of the
  // file; these step through it by at most its size.
  std::uint32_t Ring() const { return size_ - evt::kHeaderSize; }
  bool InRing(std::uint32_t offset) const { return offset >= evt::kHeaderSize && offset < size_; }
  std::uint32_t Forward(std::uint32_t offset, std::uint32_t distance) const {
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + distance;
    return static_cast<std::uint32_t>(at < size_ ? at : at - Ring());
  }
  std::uint32_t Back(std::uint32_t offset, std::uint32_t distance) const {
    return offset - evt::kHeaderSize >= distance ? offset - distance : offset + (Ring() - distance);
  }

  // The bytes [offset, offset + count) of the ring, joined when they run
  // past its end; valid until the next call. count is at most Ring().
  const unsigned char* Bytes(std::uint32_t offset, std::uint32_t count) {
    return count <= size_ - offset ? bytes_->At(offset, count) : Joined(offset, count);
  }
  const unsigned char* Joined(std::uint32_t offset, std::uint32_t count);
  Damage Word(std::uint32_t offset, std::uint32_t* value);

  // The record at offset, if it has this length and number, with its bytes
  // in *bytes (valid until the next read of the log's bytes).
  Damage RecordAt(std::uint32_t offset, std::uint32_t length, std::uint32_t number,
                  Position* position, const unsigned char** bytes);
  // Follows records numbered from `number` on from *end to the end-of-file
  // record and sets *end to its offset.
  Damage FollowToEndRecord(std::uint32_t number, std::uint32_t* end);
  Damage Next(const Position& from, Position* next, const unsigned char** bytes);
  Damage Previous(const Position& from, Position* previous, const unsigned char** bytes);
  // Steps from the known record nearest to `number` and makes it last_: a
  // walk one record at a time costs one step per read, whatever the log's
  // size. *bytes are the record's as its step read them, or nullptr when it
  // was known already and no step read it.
  Damage Locate(std::uint32_t number, const unsigned char** bytes);
  // WriteAnsi for a record that is not the one before the last read.
  DWORD WriteLocated(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                     std::uint32_t* length);
  // WriteAnsi for the record last_ with these bytes.
  DWORD WriteConverted(const unsigned char* record, std::vector<unsigned char>* out, std::size_t at,
                       std::uint32_t* length);

  std::uint32_t size_ = 0;
  Position oldest_;
  Position newest_;
  Position last_;                      // the record found most recently
  std::vector<unsigned char> joined_;  // bytes that run past the ring's end
};

#endif
