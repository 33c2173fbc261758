/*
 * Recomputes the checksums of an .evtx image in place, the file header's first and then those of
 * each whole chunk that carries the signature.
 */
#include "evtx_seal.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "little_endian.h"

namespace {

constexpr std::size_t kFileHeaderSize = 4096;
constexpr std::size_t kChunkSize = 65536;
constexpr std::size_t kChunkHeaderSize = 512;

std::uint32_t Crc32(const unsigned char* bytes, std::size_t count, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(count)));
}

}  // namespace

void SealEvtx(std::vector<unsigned char>* file) {
  unsigned char* bytes = file->data();
  if (file->size() >= 128) little_endian::Store32(bytes + 124, Crc32(bytes, 120));
  for (std::size_t at = kFileHeaderSize; at + kChunkSize <= file->size(); at += kChunkSize) {
    unsigned char* chunk = bytes + at;
    if (std::memcmp(chunk, "ElfChnk", 8) != 0) continue;
    const std::uint32_t free_space = little_endian::Load32(chunk + 48);
    // Outside this range the subtraction would wrap or the sum would run past the chunk.
    if (free_space >= kChunkHeaderSize && free_space <= kChunkSize) {
      little_endian::Store32(chunk + 52,
                             Crc32(chunk + kChunkHeaderSize, free_space - kChunkHeaderSize));
    }
    // Must follow the store at offset 52, which lies within the 120 bytes summed here. Seeding the
    // second CRC with the first joins both ranges.
    little_endian::Store32(chunk + 124,
                           Crc32(chunk + 128, kChunkHeaderSize - 128, Crc32(chunk, 120)));
  }
}
