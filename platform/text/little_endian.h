// Numbers as the file formats store them, least significant byte first,
// read a byte at a time: any alignment, any host.
#ifndef PLATFORM_TEXT_LITTLE_ENDIAN_H
#define PLATFORM_TEXT_LITTLE_ENDIAN_H

#include <cstdint>

namespace little_endian {

constexpr std::uint16_t Load16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint32_t Load32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr std::uint64_t Load64(const unsigned char* p) {
  return static_cast<std::uint64_t>(Load32(p)) | static_cast<std::uint64_t>(Load32(p + 4)) << 32;
}

}  // namespace little_endian

#endif
