// evtx_grow SAMPLE OUT BEFORE AFTER [newest]
// Writes a larger XML event log (.evtx) made of the chunks of SAMPLE, a
// System log of Windows 7: BEFORE copies of one chunk without boot records,
// then the sample's own chunks (with "newest", its newest chunk alone, which
// holds its newest boot record), then AFTER copies more. The records are
// numbered again from 1 in file order and every checksum is made anew, so
// the log is sound. The newest boot record of the sample then lies behind
// AFTER chunks of other records, and BEFORE only makes the file larger.
// Prints the number of records written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "evtx_seal.h"
#include "little_endian.h"

namespace {

constexpr std::size_t kFileHeader = 4096;
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kChunkHeader = 512;
constexpr std::size_t kFillerChunk = 4;  // records 12757 to 12930: no boot among them

using little_endian::Load32;
using little_endian::Store16;
using little_endian::Store64;

// Numbers the chunk's records from *next on.
void Renumber(unsigned char* chunk, std::uint64_t* next) {
  const std::uint32_t free_offset = Load32(chunk + 48);
  const std::uint64_t first = *next;
  for (std::size_t at = kChunkHeader; at + 24 <= free_offset;) {
    const std::uint32_t size = Load32(chunk + at + 4);
    if (std::memcmp(chunk + at, "**\0\0", 4) != 0 || size < 24 || at + size > free_offset) break;
    Store64(chunk + at + 8, (*next)++);
    at += size;
  }
  for (int field : {8, 24})
    Store64(chunk + field, first);  // first record: number in the log, identifier
  for (int field : {16, 32}) Store64(chunk + field, *next - 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "newest") == 0)) {
    std::fprintf(stderr, "usage: evtx_grow SAMPLE OUT BEFORE AFTER [newest]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> sample{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
  std::vector<std::size_t> used;
  for (std::size_t at = kFileHeader; at + kChunk <= sample.size(); at += kChunk) {
    if (std::memcmp(&sample[at], "ElfChnk", 8) == 0 && Load32(&sample[at + 48]) > kChunkHeader)
      used.push_back(at);
  }
  if (used.size() <= kFillerChunk) {
    std::fprintf(stderr, "evtx_grow: %s is not the Windows 7 sample log\n", argv[1]);
    return 1;
  }
  std::vector<std::size_t> order(std::strtoul(argv[3], nullptr, 10), used[kFillerChunk]);
  order.insert(order.end(), argc == 6 ? used.end() - 1 : used.begin(), used.end());
  order.insert(order.end(), std::strtoul(argv[4], nullptr, 10), used[kFillerChunk]);

  std::vector<unsigned char> out(sample.begin(), sample.begin() + kFileHeader);
  std::uint64_t next = 1;
  for (std::size_t from : order) {
    out.insert(out.end(), sample.begin() + static_cast<long>(from),
               sample.begin() + static_cast<long>(from + kChunk));
    Renumber(&out[out.size() - kChunk], &next);
  }
  Store64(&out[8], 0);                  // oldest chunk
  Store64(&out[16], order.size() - 1);  // newest chunk
  Store64(&out[24], next);              // next record identifier
  Store16(&out[42], static_cast<std::uint16_t>(order.size() > 0xFFFF ? 0xFFFF : order.size()));
  SealEvtx(&out);

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file.good()) return 1;
  std::printf("%llu\n", static_cast<unsigned long long>(next - 1));
  return 0;
}
