// The records of the last reads, already in the layout of the ANSI read
// call, one after the other in the direction they were read. A walk that
// moves one record per read finds all but the last of the next read's
// records here, so each read converts about one record instead of a
// bufferful.
#ifndef UPTIME_PLATFORM_LOGS_CONVERTED_RECORDS_H
#define UPTIME_PLATFORM_LOGS_CONVERTED_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "record_source.h"

class ConvertedRecords {
 public:
  // Makes record `number` the first one held, dropping those before it; when
  // it is not held in that direction, starts over empty at `number`.
  void StartAt(std::uint32_t number, bool backwards);

  // The number of the record that would follow the last one held.
  std::uint32_t NextNumber() const { return backwards_ ? first_ - count_ : first_ + count_; }
  std::uint32_t Count() const { return count_; }
  std::size_t Size() const { return end_ - begin_; }

  // Converts the record NextNumber() of the log and holds it. Returns the
  // log's error.
  DWORD AddNext(RecordSource& log) {
    const DWORD error = log.WriteAnsi(NextNumber(), &bytes_, end_, &last_size_);
    if (error != ERROR_SUCCESS) return error;
    end_ += last_size_;
    ++count_;
    return ERROR_SUCCESS;
  }

  // Copies the whole records from the first on that fit in capacity; returns
  // how many, with their size in *used.
  std::uint32_t CopyOut(unsigned char* out, std::uint32_t capacity, std::uint32_t* used) const;

  // The size of the first record held (there must be one).
  std::uint32_t FirstSize() const;

 private:
  static constexpr std::size_t kDroppedKept = 4096;

  bool backwards_ = true;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t last_size_ = 0;  // of the last record held
  // The records held are bytes_[begin_, end_); those before are dropped,
  // and the bytes after are room.
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::vector<unsigned char> bytes_;
};

#endif
