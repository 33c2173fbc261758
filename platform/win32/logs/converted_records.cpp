#include "converted_records.h"

#include <cstring>

#include "evt_format.h"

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
  if (begin_ >= Size() && begin_ >= kDroppedKept) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, Size());
    end_ -= begin_;
    begin_ = 0;
  }
}

std::uint32_t ConvertedRecords::CopyOut(unsigned char* out, std::uint32_t capacity,
                                        std::uint32_t* used) const {
  std::size_t end = begin_;
  std::uint32_t copied = 0;
  // A walk holds a bufferful and one record more: all but the last fit.
  if (count_ != 0 && Size() > capacity && Size() - last_size_ <= capacity) {
    end = end_ - last_size_;
    copied = count_ - 1;
  }
  for (; copied < count_; ++copied) {
    const std::uint32_t length = evt::Load32(bytes_.data() + end);
    if (end - begin_ + length > capacity) break;
    end += length;
  }
  if (end != begin_) std::memcpy(out, bytes_.data() + begin_, end - begin_);
  *used = static_cast<std::uint32_t>(end - begin_);
  return copied;
}

std::uint32_t ConvertedRecords::FirstSize() const { return evt::Load32(bytes_.data() + begin_); }
