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
    begin_ = 0;
    bytes_.clear();
    return;
  }
  for (std::uint32_t i = 0; i < skip; ++i) begin_ += Load32(bytes_.data() + begin_);
  first_ = number;
  count_ -= skip;
  if (begin_ >= kCompactAfter && begin_ >= bytes_.size() - begin_) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(begin_));
    begin_ = 0;
  }
}

std::uint32_t ConvertedRecords::CopyOut(unsigned char* out, std::uint32_t capacity,
                                        std::uint32_t* used, bool* full) const {
  std::size_t end = begin_;
  std::uint32_t copied = 0;
  *full = false;
  for (; copied < count_; ++copied) {
    const std::uint32_t length = Load32(bytes_.data() + end);
    if (end - begin_ + length > capacity) {
      *full = true;
      break;
    }
    end += length;
  }
  if (end != begin_) std::memcpy(out, bytes_.data() + begin_, end - begin_);
  *used = static_cast<std::uint32_t>(end - begin_);
  return copied;
}

void ConvertedRecords::Append(const unsigned char* record, std::uint32_t length) {
  bytes_.insert(bytes_.end(), record, record + length);
  ++count_;
}

}  // namespace evt
