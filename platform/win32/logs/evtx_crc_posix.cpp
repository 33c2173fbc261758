#include <libdeflate.h>

#include "evtx_format.h"

namespace evtx {

// libdeflate's CRC-32 is the one the format uses, and it takes the
// processor's carry-less multiplication where there is one: every chunk is
// checked whole whenever it is read, which zlib's loop makes a quarter of a
// walk's work.
std::uint32_t Crc32(const unsigned char* bytes, std::size_t count, std::uint32_t crc) {
  return libdeflate_crc32(crc, bytes, count);
}

}  // namespace evtx
