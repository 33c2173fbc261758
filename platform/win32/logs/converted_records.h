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
  static constexpr std::size_t kDroppedKept = 4096;

  // Makes record `number` the first one held, dropping those before it; when
  // it is not held in that direction, starts over empty at `number`.
  void StartAt(std::uint32_t number, bool backwards);
  // Converts records until one no longer fits in capacity (that one is the
  // next read's). Returns the log's error for the first record held.
  DWORD ConvertToFill(RecordSource& log, std::uint32_t capacity);
  // The size of the whole records from the first on that fit in capacity;
  // their count in *count.
  std::size_t FittingSize(std::uint32_t capacity, std::uint32_t* count) const;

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
