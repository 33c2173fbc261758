// The names of a chunk that fields are found by, known by their offsets.
#ifndef UPTIME_PLATFORM_LOGS_BINXML_NAMES_H
#define UPTIME_PLATFORM_LOGS_BINXML_NAMES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace evtx {

// The names that fields are found by; every other name is kOther.
enum class Known : std::uint8_t {
  kOther,
  kEvent,
  kSystem,
  kEventData,
  kUserData,
  kBinary,
  kProvider,
  kName,
  kEventSourceName,
  kEventId,
  kQualifiers,
  kTimeCreated,
  kSystemTime,
  kSecurity,
  kUserId,
  kLevel,
  kTask,
  kComputer,
  kLt,
  kGt,
  kAmp,
  kQuot,
  kApos,
};

// What the names at offsets of the chunk are, learned at the first
// reference to each: a chunk's templates name the same few dozen names
// over and over, each by the offset of its one copy. Comparing each
// reference instead made every record walked dearer (bench/RESULTS.md).
struct KnownNames {
  static constexpr std::size_t kSlots = 256;
  std::uint32_t offsets[kSlots] = {};  // 0 for none: no name lies in the chunk's header
  Known known[kSlots] = {};

  void Clear() { std::fill(offsets, offsets + kSlots, 0u); }

  // `at` is a name's offset in the chunk, checked to hold the whole name.
  Known At(const unsigned char* chunk, std::uint32_t at) {
    const std::size_t slot = static_cast<std::uint32_t>(at * 2654435761u) >> 24;
    if (offsets[slot] != at) {
      offsets[slot] = at;
      known[slot] = Classify(chunk + at);
    }
    return known[slot];
  }

  // The name at `name`, its whole text checked to lie in the chunk.
  static Known Classify(const unsigned char* name);
};

}  // namespace evtx

#endif
