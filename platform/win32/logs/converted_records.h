// The records of the last reads, already in the layout of the ANSI read
// call, one after the other in the direction they were read. A walk that
// moves one record per read finds all but the last of the next read's
// records here, so each read converts about one record instead of a
// bufferful. The read's own path is inline: it runs once a record walked.
#ifndef UPTIME_PLATFORM_LOGS_CONVERTED_RECORDS_H
#define UPTIME_PLATFORM_LOGS_CONVERTED_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <windows.h>

#include "evt_format.h"
#include "record_source.h"

// What a read handed out: the log's error (ERROR_INSUFFICIENT_BUFFER when
// the first record does not fit), else how many whole records.
struct FilledRecords {
  DWORD error;
  std::uint32_t count;
};

class ConvertedRecords {
 public:
  // Copies into out the whole records from `number` on (which the log
  // holds), in the direction given, as many as fit in capacity, converting
  // only those the reads before did not. Sets *used to their size, or
  // *needed to the first one's size when it does not fit.
  FilledRecords Fill(RecordSource& log, std::uint32_t number, bool backwards, unsigned char* out,
                     std::uint32_t capacity, DWORD* used, DWORD* needed);

 private:
  struct Fit {
    std::size_t size;
    std::uint32_t count;
  };
  static constexpr std::size_t kDroppedKept = 4096;

  // Makes record `number` the first one held, dropping those before it; when
  // it is not held in that direction, starts over empty at `number`.
  void StartAt(std::uint32_t number, bool backwards);
  void MoveHeldToFront();
  // The whole records from the first on that fit in capacity, found by
  // their lengths.
  Fit FitByLengths(std::uint32_t capacity) const;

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

inline void ConvertedRecords::StartAt(std::uint32_t number, bool backwards) {
  const std::uint32_t skip = backwards ? first_ - number : number - first_;
  if (backwards != backwards_ || skip >= count_) {
    backwards_ = backwards;
    first_ = number;
    count_ = 0;
    begin_ = end_ = 0;
    return;
  }
  for (std::uint32_t i = 0; i < skip; ++i) begin_ += evt::Load32(bytes_.data() + begin_);
  first_ = number;
  count_ -= skip;
  // The dropped bytes go once they outweigh the held ones, so that each
  // byte is moved at most once on average and the buffer stays small, and
  // not before they fill a page's worth, so that a walk with a small buffer
  // moves its bytes seldom.
  if (begin_ >= end_ - begin_ && begin_ >= kDroppedKept) MoveHeldToFront();
}

inline FilledRecords ConvertedRecords::Fill(RecordSource& log, std::uint32_t number, bool backwards,
                                            unsigned char* out, std::uint32_t capacity, DWORD* used,
                                            DWORD* needed) {
  StartAt(number, backwards);
  // Convert until a record no longer fits: that one is the next read's. The
  // first is converted even into no room, for its size.
  while (end_ - begin_ < capacity || count_ == 0) {
    const std::uint32_t next = backwards ? number - count_ : number + count_;
    if (!log.Holds(next)) break;
    // A failed conversion may set the size: the last record held keeps its own.
    const std::uint32_t held_last_size = last_size_;
    const DWORD error = log.WriteAnsi(next, &bytes_, end_, &last_size_);
    if (error != ERROR_SUCCESS) {
      last_size_ = held_last_size;
      if (count_ == 0) return {error, 0};
      break;  // the records so far are handed out; the next read meets the fault
    }
    end_ += last_size_;
    ++count_;
  }
  Fit fit{end_ - begin_, count_};
  if (fit.size > capacity) {
    // A walk holds a bufferful and one record more: all but the last fit.
    fit = fit.size - last_size_ <= capacity ? Fit{fit.size - last_size_, count_ - 1}
                                            : FitByLengths(capacity);
  }
  if (fit.count == 0) {
    *needed = evt::Load32(bytes_.data() + begin_);
    return {ERROR_INSUFFICIENT_BUFFER, 0};
  }
  std::memcpy(out, bytes_.data() + begin_, fit.size);
  *used = static_cast<DWORD>(fit.size);
  return {ERROR_SUCCESS, fit.count};
}

#endif
