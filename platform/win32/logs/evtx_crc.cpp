/*
 * Computes a CRC-32 in portable C++ from lookup tables that the first call builds and later calls
 * reuse.
 */
#include <array>

#include "evtx_format.h"

namespace evtx {
namespace {

// Eight tables, so that a chunk's checksum takes one step per eight bytes:
// every chunk is checked whenever it is read.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    // The negated low bit is a mask of all ones or zeros, so the polynomial goes in only when a 1
    // is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    tables[0][byte] = crc;
  }
  for (std::size_t t = 1; t < tables.size(); ++t) {
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      // Entry [t][byte] is the effect of that byte with t zero bytes after it.
      tables[t][byte] = (tables[t - 1][byte] >> 8) ^ tables[0][tables[t - 1][byte] & 0xFF];
    }
  }
  return tables;
}

}  // namespace

std::uint32_t Crc32(const unsigned char* bytes, std::size_t count, std::uint32_t crc) {
  static const Tables tables = MakeTables();
  // Undoes the final inversion of an earlier call, so a result passed back as crc continues it;
  // with count 0, crc comes back unchanged.
  crc = ~crc;
  for (; count >= 8; bytes += 8, count -= 8) {
    const std::uint32_t low = crc ^ Load32(bytes);
    const std::uint32_t high = Load32(bytes + 4);
    // The first byte has seven more after it in this step, hence table 7; the last has none, hence
    // table 0.
    crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
          tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
          tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
  }
  for (; count > 0; ++bytes, --count) crc = (crc >> 8) ^ tables[0][(crc ^ *bytes) & 0xFF];
  return ~crc;
}

}  // namespace evtx
