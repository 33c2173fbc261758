// Plain ASCII in UTF-16 text, the most of a log's text, copied as the
// bytes it is in Windows-1252, several units at a time.
#ifndef UPTIME_PLATFORM_LOGS_PLAIN_ASCII_H
#define UPTIME_PLATFORM_LOGS_PLAIN_ASCII_H

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies units (little-endian) from `from` on while they are all ASCII and
// none a NUL, one at a time; returns the index of the first that is not.
inline std::size_t CopyPlainAsciiFrom(std::size_t from, const unsigned char* units,
                                      std::size_t count, char* to) {
  std::size_t i = from;
  for (; i < count && units[2 * i + 1] == 0 && units[2 * i] != 0 && units[2 * i] < 0x80; ++i) {
    to[i] = static_cast<char>(units[2 * i]);
  }
  return i;
}

// How far a copy of plain strings went: the units copied, and the strings
// not ended yet.
struct PlainCopy {
  std::size_t units;
  std::size_t strings;
};

// What CopyPlainStrings below does, one unit at a time.
inline PlainCopy CopyPlainStringsOneByOne(const unsigned char* units, std::size_t count,
                                          std::size_t strings, char* to) {
  for (std::size_t i = 0; i < count; ++i) {
    if (units[2 * i + 1] != 0 || units[2 * i] >= 0x80) return {i, strings};
    to[i] = static_cast<char>(units[2 * i]);
    if (units[2 * i] == 0 && --strings == 0) return {i + 1, 0};
  }
  return {count, strings};
}

// Copies units from the first on while they are all ASCII and none a NUL;
// returns how many. `to` has room for `count` bytes, and what lies past the
// copied ones there may be overwritten.
#if defined(__SSE2__)
// The units of `group` (eight, or four in its low half) that are not plain
// ASCII, a NUL or above 0x7F, two bits a unit.
inline unsigned NotPlainAscii(__m128i group) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi16(group, zero),
                                         _mm_cmpeq_epi16(_mm_and_si128(group, wide), zero));
  return ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFF;
}

// Per unit of `group`, zero where it is plain: a unit less one, unsigned,
// below 0x7F. Fewer steps than NotPlainAscii's, for the long texts' loop.
inline __m128i NonPlainUnits(__m128i group) {
  return _mm_subs_epu16(_mm_sub_epi16(group, _mm_set1_epi16(1)), _mm_set1_epi16(0x7E));
}

// Sixteen units at a time, for a count of at least sixteen, the last group
// overlapping those before it (which are plain already) where the count is
// not a multiple of sixteen. Packing keeps a unit below 0x80 as it is; the
// others' bytes are past the copied ones. Kept out of line: inlined, it
// made the callers of the short texts' copy dearer.
[[gnu::noinline]] inline std::size_t CopyPlainAsciiSixteens(const unsigned char* units,
                                                            std::size_t count, char* to) {
  for (std::size_t i = 0; i < count;) {
    const std::size_t at = count - i >= 16 ? i : count - 16;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * at + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_packus_epi16(low, high));
    // Signed packing keeps each unit's zero or not, one byte a unit.
    const __m128i odd = _mm_packs_epi16(NonPlainUnits(low), NonPlainUnits(high));
    const unsigned other =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(odd, _mm_setzero_si128()))) &
        0xFFFF;
    if (other != 0) return at + static_cast<unsigned>(__builtin_ctz(other));
    i = at + 16;
  }
  return count;
}

// Eight units at a time, or four, where fewer than sixteen are there,
// overlapping as above.
inline std::size_t CopyPlainAscii(const unsigned char* units, std::size_t count, char* to) {
  if (count < 4) return CopyPlainAsciiFrom(0, units, count, to);
  if (count < 8) {
    const auto copy_four = [&](std::size_t at) {
      const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + 2 * at));
      const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(four, four));
      std::memcpy(to + at, &packed, 4);
      return NotPlainAscii(four) & 0xFF;
    };
    if (const unsigned other = copy_four(0)) return static_cast<unsigned>(__builtin_ctz(other)) / 2;
    if (const unsigned other = copy_four(count - 4))
      return count - 4 + static_cast<unsigned>(__builtin_ctz(other)) / 2;
    return count;
  }
  if (count < 16) {
    for (std::size_t i = 0; i < count;) {
      const std::size_t at = count - i >= 8 ? i : count - 8;
      const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * at));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to + at), _mm_packus_epi16(eight, eight));
      if (const unsigned other = NotPlainAscii(eight))
        return at + static_cast<unsigned>(__builtin_ctz(other)) / 2;
      i = at + 8;
    }
    return count;
  }
  return CopyPlainAsciiSixteens(units, count, to);
}

// A bit a unit of a group: the units that are not ASCII, and the NULs.
struct UnitMarks {
  unsigned other;
  unsigned nul;
};

inline UnitMarks MarkUnits(__m128i low, __m128i high) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(low, wide), zero),
                                        _mm_cmpeq_epi16(_mm_and_si128(high, wide), zero));
  const __m128i nul = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
  return {~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFF,
          static_cast<unsigned>(_mm_movemask_epi8(nul))};
}

// From four to sixteen units, as two groups of eight (or four, in the low
// halves) that overlap where count is not their sum: a unit in both has
// the same bytes and marks in both.
template <std::size_t kWidth>
inline UnitMarks MarkTwoOverlapping(const unsigned char* units, std::size_t count, char* to) {
  const std::size_t last = count - kWidth;
  const auto load = [](const unsigned char* at) {
    return kWidth == 8 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))
                       : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  };
  const __m128i first = load(units);
  const __m128i second = load(units + 2 * last);
  const __m128i packed = _mm_packus_epi16(first, second);
  if (kWidth == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + last), _mm_unpackhi_epi64(packed, packed));
  } else {
    const int first_four = _mm_cvtsi128_si32(packed);
    const int second_four = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
    std::memcpy(to, &first_four, 4);
    std::memcpy(to + last, &second_four, 4);
  }
  const UnitMarks marks = MarkUnits(first, second);
  constexpr unsigned kMask = (1u << kWidth) - 1;
  return {(marks.other & kMask) | (marks.other >> 8 & kMask) << last,
          (marks.nul & kMask) | (marks.nul >> 8 & kMask) << last};
}

// Where copying a group of `width` units stops: just past the last
// string's NUL, or at the first unit that is not ASCII, or at width.
inline PlainCopy StopIn(UnitMarks marks, std::size_t width, std::size_t strings) {
  for (unsigned nul = marks.nul & ((marks.other & (0u - marks.other)) - 1); nul != 0;
       nul &= nul - 1) {
    if (--strings == 0) return {static_cast<unsigned>(__builtin_ctz(nul)) + 1u, 0};
  }
  return {marks.other != 0 ? static_cast<unsigned>(__builtin_ctz(marks.other)) : width, strings};
}

// CopyPlainStrings for more than sixteen units, sixteen at a time, then
// the last sixteen, overlapping those before them, whose marks are
// dropped. A group of plain units, the most of them, is passed with fewer
// steps than it takes to mark it.
[[gnu::noinline]] inline PlainCopy CopyManyPlainStrings(const unsigned char* units,
                                                        std::size_t count, std::size_t strings,
                                                        char* to) {
  // Whether the copy stops in the group at `at`, with *copy where.
  const auto stops = [&](std::size_t at, unsigned unseen, PlainCopy* copy) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * at + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_packus_epi16(low, high));
    const __m128i odd = _mm_packs_epi16(NonPlainUnits(low), NonPlainUnits(high));
    if ((~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(odd, _mm_setzero_si128()))) &
         unseen & 0xFFFF) == 0) {
      return false;
    }
    UnitMarks marks = MarkUnits(low, high);
    marks.other &= unseen;
    marks.nul &= unseen;
    *copy = StopIn(marks, 16, strings);
    copy->units += at;
    strings = copy->strings;
    return copy->units != at + 16 || strings == 0;
  };
  PlainCopy copy{};
  std::size_t i = 0;
  for (; count - i >= 16; i += 16) {
    if (stops(i, ~0u, &copy)) return copy;
  }
  if (i < count && stops(count - 16, ~0u << (16 - (count - i)), &copy)) return copy;
  return {count, strings};
}

// Copies the units of `strings` NUL-ended strings from the first on, NULs
// included, while they are all ASCII: to just past the last string's NUL,
// or to the first unit that is not ASCII, or all `count`. `to` has room
// for `count` bytes, and what lies past the copied ones there may be
// overwritten.
inline PlainCopy CopyPlainStrings(const unsigned char* units, std::size_t count,
                                  std::size_t strings, char* to) {
  if (count > 16) return CopyManyPlainStrings(units, count, strings, to);
  if (count >= 8) return StopIn(MarkTwoOverlapping<8>(units, count, to), count, strings);
  if (count >= 4) return StopIn(MarkTwoOverlapping<4>(units, count, to), count, strings);
  return CopyPlainStringsOneByOne(units, count, strings, to);
}
#else
// Only the i686 build of the test provider (tests/windows, evtfiles.dll,
// built for processors without SSE2 as the programs are) compiles this:
// it serves saved logs to uptime.exe under Wine, where nothing measures
// its speed.
inline std::size_t CopyPlainAscii(const unsigned char* units, std::size_t count, char* to) {
  return CopyPlainAsciiFrom(0, units, count, to);
}

inline PlainCopy CopyPlainStrings(const unsigned char* units, std::size_t count,
                                  std::size_t strings, char* to) {
  return CopyPlainStringsOneByOne(units, count, strings, to);
}
#endif

#endif
