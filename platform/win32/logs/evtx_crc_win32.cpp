#include <zlib.h>

#include "evtx_format.h"

namespace evtx {

// zlib's CRC-32 is the one the format uses; Debian builds zlib for the
// Windows cross compiler, not libdeflate, which the other hosts use.
std::uint32_t Crc32(const unsigned char* bytes, std::size_t count, std::uint32_t crc) {
  return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(count)));
}

}  // namespace evtx
