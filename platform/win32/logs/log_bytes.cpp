/*
 * Serves a log's bytes by 32-bit offset. At answers from the bytes at hand and turns to Fetch on a
 * miss; the base copies go through At, while FileBytes reads its copies straight from the file and
 * leaves the window as it was. FileBytes::Open has to succeed first, since it sets the size that
 * bounds later reads.
 */
#include "log_bytes.h"

#include <cstring>

#include "log_damage.h"

namespace {

// Records are read mostly one after the other, in either direction; one
// read of the file brings many of them.
constexpr std::uint32_t kWindowSize = 64 * 1024;

}  // namespace

bool LogBytes::CopyTo(std::uint32_t offset, std::uint32_t count, unsigned char* into) {
  const unsigned char* bytes = At(offset, count);
  if (bytes == nullptr) return false;
  std::memcpy(into, bytes, count);
  return true;
}

std::size_t LogBytes::CopyPieces(std::uint32_t first, std::uint32_t stride, std::size_t pieces,
                                 std::uint32_t count, unsigned char* into) {
  for (std::size_t i = 0; i < pieces; ++i) {
    if (!CopyTo(static_cast<std::uint32_t>(first + i * stride), count, into + i * count)) return i;
  }
  return pieces;
}

DWORD FileBytes::Open(const std::string& path) {
  const DWORD error = file_.Open(path);
  if (error == ERROR_EVENTLOG_FILE_CORRUPT)
    return RefuseFile(path, Damaged("not a regular file", 0));
  if (error != ERROR_SUCCESS) return error;
  std::uint64_t size = 0;
  const DWORD sized = file_.Size(&size);
  if (sized != ERROR_SUCCESS) return sized;
  // Offsets and size_ have 32 bits, so 0xFFFFFFFF bytes is the largest size taken.
  if (size > 0xFFFFFFFFu) return RefuseFile(path, Damaged("a file of 4 GiB or more is no log", 0));
  size_ = static_cast<std::uint32_t>(size);
  path_ = path;
  return ERROR_SUCCESS;
}

bool FileBytes::CopyTo(std::uint32_t offset, std::uint32_t count, unsigned char* into) {
  std::uint32_t got = 0;
  // Summed in 64 bits: offset 0xFFFFFFF0 with count 0x20 would otherwise wrap to 0x10 and pass.
  return static_cast<std::uint64_t>(offset) + count <= size_ &&
         file_.ReadAt(offset, into, count, &got) && got == count;
}

std::size_t FileBytes::CopyPieces(std::uint32_t first, std::uint32_t stride, std::size_t pieces,
                                  std::uint32_t count, unsigned char* into) {
  // Only what lay inside the log when it was opened.
  std::size_t inside = 0;
  while (inside < pieces && first + std::uint64_t{inside} * stride + count <= size_) ++inside;
  return file_.CopyStrided(first, stride, inside, count, into);
}

const unsigned char* FileBytes::Fetch(std::uint32_t offset, std::uint32_t count) {
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + count;
  std::uint32_t got = 0;
  if (count > kWindowSize) {
    // A separate buffer keeps window_ and the held_ fields intact for later calls of At.
    large_.resize(count);
    if (!file_.ReadAt(offset, large_.data(), count, &got) || got != count) return nullptr;
    return large_.data();
  }
  // Going down the file, the window ends with the bytes asked for; going up,
  // it starts with them.
  std::uint32_t start = offset;
  // With the window at 0x20000, a request for 0x100 bytes at 0x1FF00 ends at 0x20000, so the new
  // window starts at 0x10000.
  if (offset < held_start_)
    start = end > kWindowSize ? static_cast<std::uint32_t>(end - kWindowSize) : 0;
  const std::uint32_t length = size_ - start < kWindowSize ? size_ - start : kWindowSize;
  window_.resize(kWindowSize);
  // The read may have overwritten part of window_, so after a failure no bytes may count as held.
  if (!file_.ReadAt(start, window_.data(), length, &got)) got = 0;
  held_ = window_.data();
  held_start_ = start;
  held_length_ = got;
  if (end > start + static_cast<std::uint64_t>(got)) return nullptr;  // the file has shrunk
  return window_.data() + (offset - start);
}
