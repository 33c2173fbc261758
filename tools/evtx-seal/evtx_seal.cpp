#include "evtx_seal.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kFileHeaderSize = 4096;
constexpr std::size_t kChunkSize = 65536;
constexpr std::size_t kChunkHeaderSize = 512;

std::uint32_t Crc32(const unsigned char* bytes, std::size_t count, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(count)));
}

void Store32(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

void SealEvtx(std::vector<unsigned char>* file) {
  unsigned char* bytes = file->data();
  if (file->size() >= 128) Store32(bytes + 124, Crc32(bytes, 120));
  for (std::size_t at = kFileHeaderSize; at + kChunkSize <= file->size(); at += kChunkSize) {
    unsigned char* chunk = bytes + at;
    if (std::memcmp(chunk, "ElfChnk", 8) != 0) continue;
    const std::uint32_t free_space =
        static_cast<std::uint32_t>(chunk[48] | chunk[49] << 8 | chunk[50] << 16) |
        static_cast<std::uint32_t>(chunk[51]) << 24;
    if (free_space >= kChunkHeaderSize && free_space <= kChunkSize) {
      Store32(chunk + 52, Crc32(chunk + kChunkHeaderSize, free_space - kChunkHeaderSize));
    }
    Store32(chunk + 124, Crc32(chunk + 128, kChunkHeaderSize - 128, Crc32(chunk, 120)));
  }
}
