// evtx_grow SAMPLE OUT BEFORE AFTER [newest]
// Writes a larger XML event log (.evtx) made of the chunks of SAMPLE, a
// System log of Windows 7: BEFORE copies of one chunk without boot records,
// then the sample's own chunks (with "newest", its newest chunk alone, which
// holds its newest boot record), then AFTER copies more. The newest boot
// record of the sample then lies behind AFTER chunks of other records, and
// BEFORE only makes the file larger.
//
// evtx_grow chunks BOOTS SAMPLE...
// Lists, as "SAMPLE OFFSET" lines, the chunks of the samples that hold
// records, whose header is sound and that hold no record BOOTS names (a
// file of "SAMPLE NUMBER" lines: the samples' boot records).
//
// evtx_grow mixed OUT CHUNKS START LIST
// Writes a log whose chunks differ: the newest chunk of START, then CHUNKS
// chunks taken from LIST (as "chunks" prints it, a sample's lines together)
// in turn, round and round.
//
// Either way the records are numbered again from 1 in file order and every
// checksum is made anew, so the log is sound. Prints the number of records
// written.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "evtx_seal.h"
#include "little_endian.h"

namespace {

constexpr std::size_t kFileHeader = 4096;
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kChunkHeader = 512;
constexpr std::size_t kFillerChunk = 4;  // records 12757 to 12930: no boot among them
constexpr std::uint32_t kNoChecksums = 0x4;

using little_endian::Load32;
using little_endian::Load64;
using little_endian::Store16;
using little_endian::Store64;

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Calls visit(record) for each whole record of the chunk, oldest first.
template <typename Byte, typename Visit>
void ForEachRecord(Byte* chunk, Visit visit) {
  const std::uint32_t free_offset = Load32(chunk + 48);
  for (std::size_t at = kChunkHeader; at + 24 <= free_offset;) {
    const std::uint32_t size = Load32(chunk + at + 4);
    if (std::memcmp(chunk + at, "**\0\0", 4) != 0 || size < 24 || at + size > free_offset) break;
    visit(chunk + at);
    at += size;
  }
}

// Numbers the chunk's records from *next on.
void Renumber(unsigned char* chunk, std::uint64_t* next) {
  const std::uint64_t first = *next;
  ForEachRecord(chunk, [next](unsigned char* record) { Store64(record + 8, (*next)++); });
  for (int field : {8, 24})
    Store64(chunk + field, first);  // first record: number in the log, identifier
  for (int field : {16, 32}) Store64(chunk + field, *next - 1);
}

bool HeaderSound(const Bytes& log, const unsigned char* chunk) {
  const std::uint32_t free_offset = Load32(chunk + 48);
  if (std::memcmp(chunk, "ElfChnk", 8) != 0 || free_offset <= kChunkHeader || free_offset > kChunk)
    return false;
  if (Load32(&log[120]) & kNoChecksums) return true;
  uLong crc = crc32(0, chunk, 120);
  crc = crc32(crc, chunk + 128, kChunkHeader - 128);
  return static_cast<std::uint32_t>(crc) == Load32(chunk + 124);
}

// The offsets of the log's chunks that hold records and whose header is sound.
std::vector<std::size_t> UsedChunks(const Bytes& log) {
  std::vector<std::size_t> used;
  if (log.size() < kFileHeader) return used;
  for (std::size_t at = kFileHeader; at + kChunk <= log.size(); at += kChunk)
    if (HeaderSound(log, &log[at])) used.push_back(at);
  return used;
}

bool HoldsAny(const unsigned char* chunk, const std::set<std::uint64_t>& numbers) {
  bool found = false;
  ForEachRecord(const_cast<unsigned char*>(chunk), [&](unsigned char* record) {
    found = found || numbers.count(Load64(record + 8)) > 0;
  });
  return found;
}

// The log made of the chunks in order (pointers into their samples), the
// file header the first sample's.
int Write(const Bytes& first_sample, const std::vector<const unsigned char*>& order,
          const char* path) {
  Bytes out(first_sample.begin(), first_sample.begin() + kFileHeader);
  std::uint64_t next = 1;
  for (const unsigned char* chunk : order) {
    out.insert(out.end(), chunk, chunk + kChunk);
    Renumber(&out[out.size() - kChunk], &next);
  }
  Store64(&out[8], 0);                  // oldest chunk
  Store64(&out[16], order.size() - 1);  // newest chunk
  Store64(&out[24], next);              // next record identifier
  Store16(&out[42], static_cast<std::uint16_t>(order.size() > 0xFFFF ? 0xFFFF : order.size()));
  SealEvtx(&out);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file.good()) return 1;
  std::printf("%llu\n", static_cast<unsigned long long>(next - 1));
  return 0;
}

int Grow(int argc, char* argv[]) {
  const Bytes sample = ReadFile(argv[1]);
  const std::vector<std::size_t> used = UsedChunks(sample);
  if (used.size() <= kFillerChunk) {
    std::fprintf(stderr, "evtx_grow: %s is not the Windows 7 sample log\n", argv[1]);
    return 1;
  }
  std::vector<std::size_t> offsets(std::strtoul(argv[3], nullptr, 10), used[kFillerChunk]);
  offsets.insert(offsets.end(), argc == 6 ? used.end() - 1 : used.begin(), used.end());
  offsets.insert(offsets.end(), std::strtoul(argv[4], nullptr, 10), used[kFillerChunk]);
  std::vector<const unsigned char*> order;
  for (std::size_t at : offsets) order.push_back(&sample[at]);
  return Write(sample, order, argv[2]);
}

// Prints "SAMPLE OFFSET" for each chunk of the samples that holds records,
// has a sound header and no record BOOTS names.
int ListChunks(int argc, char* argv[]) {
  std::vector<std::pair<std::string, std::uint64_t>> boots;
  std::ifstream list(argv[2]);
  std::string path;
  std::uint64_t number;
  while (list >> path >> number) boots.emplace_back(path, number);
  for (int i = 3; i < argc; ++i) {
    const Bytes log = ReadFile(argv[i]);
    std::set<std::uint64_t> boot_numbers;
    for (const auto& boot : boots)
      if (boot.first == argv[i]) boot_numbers.insert(boot.second);
    for (std::size_t at : UsedChunks(log))
      if (!HoldsAny(&log[at], boot_numbers)) std::printf("%s %zu\n", argv[i], at);
  }
  return 0;
}

int Mix(char* argv[]) {
  std::vector<std::pair<std::string, std::size_t>> listed;
  {
    std::ifstream list(argv[5]);
    std::string path;
    std::size_t at;
    while (list >> path >> at) listed.emplace_back(path, at);
  }
  std::vector<std::pair<std::string, Bytes>> samples{{argv[4], ReadFile(argv[4])}};
  std::vector<const unsigned char*> pool;
  for (const auto& chunk : listed) {
    if (samples.back().first != chunk.first)
      samples.emplace_back(chunk.first, ReadFile(chunk.first.c_str()));
    const Bytes& log = samples.back().second;
    if (chunk.second < kFileHeader || chunk.second + kChunk > log.size()) {
      std::fprintf(stderr, "evtx_grow: %s has no chunk at %zu\n", chunk.first.c_str(),
                   chunk.second);
      return 1;
    }
    pool.push_back(&log[chunk.second]);
  }
  const std::vector<std::size_t> start = UsedChunks(samples[0].second);
  if (start.empty() || pool.empty()) {
    std::fprintf(stderr, "evtx_grow: no chunk in %s or none listed in %s\n", argv[4], argv[5]);
    return 1;
  }
  std::vector<const unsigned char*> order{&samples[0].second[start.back()]};
  const std::size_t count = std::strtoul(argv[3], nullptr, 10);
  for (std::size_t i = 0; i < count; ++i) order.push_back(pool[i % pool.size()]);
  return Write(samples[0].second, order, argv[2]);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 4 && std::strcmp(argv[1], "chunks") == 0) return ListChunks(argc, argv);
  if (argc == 6 && std::strcmp(argv[1], "mixed") == 0) return Mix(argv);
  if (argc == 5 || (argc == 6 && std::strcmp(argv[5], "newest") == 0)) return Grow(argc, argv);
  std::fprintf(stderr,
               "usage: evtx_grow SAMPLE OUT BEFORE AFTER [newest]\n"
               "       evtx_grow chunks BOOTS SAMPLE...\n"
               "       evtx_grow mixed OUT CHUNKS START LIST\n");
  return 2;
}
