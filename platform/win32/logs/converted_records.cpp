#include "converted_records.h"

#include <cstring>

#include "evt_format.h"

FilledRecords ConvertedRecords::Fill(RecordSource& log, std::uint32_t number, bool backwards,
                                     unsigned char* out, std::uint32_t capacity, DWORD* used,
                                     DWORD* needed) {
  StartAt(number, backwards);
  const DWORD error = ConvertToFill(log, capacity);
  if (error != ERROR_SUCCESS) return {error, 0};
  std::uint32_t count = 0;
  const std::size_t size = FittingSize(capacity, &count);
  if (count == 0) {
    *needed = evt::Load32(bytes_.data() + begin_);
    return {ERROR_INSUFFICIENT_BUFFER, 0};
  }
  std::memcpy(out, bytes_.data() + begin_, size);
  *used = static_cast<DWORD>(size);
  return {ERROR_SUCCESS, count};
}

void ConvertedRecords::StartAt(std::uint32_t number, bool backwards) {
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
  const std::size_t size = end_ - begin_;
  if (begin_ >= size && begin_ >= kDroppedKept) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, size);
    end_ = size;
    begin_ = 0;
  }
}

DWORD ConvertedRecords::ConvertToFill(RecordSource& log, std::uint32_t capacity) {
  // The first record is converted even into no room: its size is the answer.
  while (end_ - begin_ < capacity || count_ == 0) {
    const std::uint32_t next = backwards_ ? first_ - count_ : first_ + count_;
    if (!log.Holds(next)) break;
    const std::uint32_t held_last_size = last_size_;
    const DWORD error = log.WriteAnsi(next, &bytes_, end_, &last_size_);
    if (error != ERROR_SUCCESS) {
      // A failed conversion may have set the size: the last record held
      // keeps its own. The records so far are handed out; the next read
      // meets the fault.
      last_size_ = held_last_size;
      return count_ != 0 ? ERROR_SUCCESS : error;
    }
    end_ += last_size_;
    ++count_;
  }
  return ERROR_SUCCESS;
}

std::size_t ConvertedRecords::FittingSize(std::uint32_t capacity, std::uint32_t* count) const {
  const std::size_t size = end_ - begin_;
  if (size <= capacity) {
    *count = count_;
    return size;
  }
  // A walk holds a bufferful and one record more: all but the last fit.
  if (size - last_size_ <= capacity) {
    *count = count_ - 1;
    return size - last_size_;
  }
  std::size_t end = begin_;
  std::uint32_t fitting = 0;
  for (;; ++fitting) {
    const std::uint32_t length = evt::Load32(bytes_.data() + end);
    if (end - begin_ + length > capacity) break;
    end += length;
  }
  *count = fitting;
  return end - begin_;
}
