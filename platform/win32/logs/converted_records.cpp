/*
 * Moves the held records to the buffer's front, and counts by their leading lengths how many whole
 * ones a read can take.
 */
#include "converted_records.h"

void ConvertedRecords::MoveHeldToFront() {
  const std::size_t size = end_ - begin_;
  // Source and destination may overlap.
  std::memmove(bytes_.data(), bytes_.data() + begin_, size);
  begin_ = 0;
  end_ = size;
}

ConvertedRecords::Fit ConvertedRecords::FitByLengths(std::uint32_t capacity) const {
  Fit fit{0, 0};
  for (; fit.count < count_; ++fit.count) {
    const std::uint32_t length = evt::Load32(bytes_.data() + begin_ + fit.size);
    if (fit.size + length > capacity) break;
    fit.size += length;
  }
  return fit;
}
