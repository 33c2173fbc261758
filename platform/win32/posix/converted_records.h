// The records of the last reads, already in the layout of the ANSI read
// call, one after the other in the direction they were read. A walk that
// moves one record per read finds all but the last of the next read's
// records here, so each read converts about one record instead of a
// bufferful.
#ifndef UPTIME_PLATFORM_POSIX_CONVERTED_RECORDS_H
#define UPTIME_PLATFORM_POSIX_CONVERTED_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace evt {

class ConvertedRecords {
 public:
  // Makes record `number` the first one held, dropping those before it; when
  // it is not held in that direction, starts over empty at `number`.
  void StartAt(std::uint32_t number, bool backwards);

  // Copies the whole records from the first on that fit in capacity; returns
  // how many, with their size in *used. *full tells that one did not fit.
  std::uint32_t CopyOut(unsigned char* out, std::uint32_t capacity, std::uint32_t* used,
                        bool* full) const;

  // Adds the record that follows the last one held.
  void Append(const unsigned char* record, std::uint32_t length);

  std::uint32_t Count() const { return count_; }

 private:
  bool backwards_ = true;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  std::size_t begin_ = 0;  // where the first record starts in bytes_
  std::vector<unsigned char> bytes_;
};

}  // namespace evt

#endif
