#include "converted_records.h"

#include <cstring>

#include "evt_format.h"

namespace evt {
namespace {

// Dropped records are removed from the front only now and then, so that a
// long walk neither grows the buffer nor moves its bytes at every read.
constexpr std::size_t kCompactAfter = 64 * 1024;

}  // namespace

void ConvertedRecords::StartAt(std::uint32_t number, bool backwards) {
  const std::uint32_t skip = backwards ? first_ - number : number - first_;
  if (backwards != backwards_ || skip >= count_) {
    backwards_ = backwards;
    first_ = number;
    count_ = 0;
    begin_ = end_ = 0;
    return;
  }
  for (std::uint32_t i = 0; i < skip; ++i) begin_ += Load32(bytes_.data() + begin_);
  first_ = number;
  count_ -= skip;
}

unsigned char* ConvertedRecords::Room(std::uint32_t size) {
  if (begin_ >= kCompactAfter && begin_ >= end_ - begin_) {
    std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (bytes_.size() - end_ < size) bytes_.resize(end_ + size);
  return bytes_.data() + end_;
}

void ConvertedRecords::Add(std::uint32_t length) {
  last_size_ = length;
  end_ += length;
  ++count_;
}

std::uint32_t ConvertedRecords::CopyOut(unsigned char* out, std::uint32_t capacity,
                                        std::uint32_t* used) const {
  std::size_t end = begin_;
  std::uint32_t copied = 0;
  // A walk holds a bufferful and one record more; count none of them.
  if (count_ != 0 && Size() > capacity && Size() - last_size_ <= capacity) {
    end = end_ - last_size_;
    copied = count_ - 1;
  }
  for (; copied < count_; ++copied) {
    const std::uint32_t length = Load32(bytes_.data() + end);
    if (end - begin_ + length > capacity) break;
    end += length;
  }
  if (end != begin_) std::memcpy(out, bytes_.data() + begin_, end - begin_);
  *used = static_cast<std::uint32_t>(end - begin_);
  return copied;
}

std::uint32_t ConvertedRecords::FirstSize() const { return Load32(bytes_.data() + begin_); }

}  // namespace evt
