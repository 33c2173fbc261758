// Numbers as the file formats and the wire store them, least significant
// byte first, read and written a byte at a time: any alignment, any host.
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

inline void Store16(unsigned char* p, std::uint16_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

inline void Store32(unsigned char* p, std::uint32_t value) {
  Store16(p, static_cast<std::uint16_t>(value));
  Store16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void Store64(unsigned char* p, std::uint64_t value) {
  Store32(p, static_cast<std::uint32_t>(value));
  Store32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace little_endian

#endif
