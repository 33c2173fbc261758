#include "evtx_record.h"

#include <cstring>

#include "evt_format.h"
#include "evtx_format.h"
#include "utf.h"

namespace evtx {

namespace {

constexpr std::uint64_t kHighBits = 0xFF80FF80FF80FF80u;  // set in a unit of 0x80 or more
constexpr std::uint64_t kAddOne = 0x7FFF7FFF7FFF7FFFu;
constexpr std::uint64_t kTopBits = 0x8000800080008000u;

// Four units below 0x80, one per 16 bits, as four bytes.
std::uint32_t PackFour(std::uint64_t four) {
  const std::uint64_t spread = four | four >> 8;  // each unit's byte next to the one after it
  return static_cast<std::uint32_t>((spread & 0xFFFF) | (spread >> 16 & 0xFFFF0000));
}

// Stored as one word, the first byte lowest: the hosts built for are
// little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed bytes are stored little-endian");

// Copies units from the first on while they are all ASCII and none a NUL,
// the most of a log's text; returns how many. Taken eight and four at a
// time: each unit is below 0x80, and then at least 1 when adding 0x7FFF
// carries into its top bit.
std::size_t CopyPlainAscii(const unsigned char* units, std::size_t count, char* to) {
  std::size_t i = 0;
  for (; count - i >= 8; i += 8) {
    const std::uint64_t low = Load64(units + 2 * i);
    const std::uint64_t high = Load64(units + 2 * i + 8);
    if (((low | high) & kHighBits) != 0 || ((low + kAddOne) & (high + kAddOne) & kTopBits) != kTopBits) break;
    const std::uint64_t eight = PackFour(low) | static_cast<std::uint64_t>(PackFour(high)) << 32;
    std::memcpy(to + i, &eight, 8);
  }
  for (; count - i >= 4; i += 4) {
    const std::uint64_t four = Load64(units + 2 * i);
    if ((four & kHighBits) != 0 || ((four + kAddOne) & kTopBits) != kTopBits) break;
    const std::uint32_t packed = PackFour(four);
    std::memcpy(to + i, &packed, 4);
  }
  // The last few one at a time, still without the general case's tests.
  for (; i < count && units[2 * i + 1] == 0 && units[2 * i] != 0 && units[2 * i] < 0x80; ++i) {
    to[i] = static_cast<char>(units[2 * i]);
  }
  return i;
}

}  // namespace

bool AppendAnsi(const unsigned char* units, std::size_t count, std::string* out, Nul nul) {
  // Converted a piece at a time on the stack and appended at once: a unit
  // is at most one byte, and most texts fit one piece.
  char piece[256];
  std::size_t i = 0;
  // The most common text: one piece of plain ASCII up to its end or its NUL.
  if (count <= sizeof piece) {
    i = CopyPlainAscii(units, count, piece);
    const bool ends_here = i < count && nul == Nul::kEnds && units[2 * i] == 0 && units[2 * i + 1] == 0;
    if (i == count || ends_here) {
      out->append(piece, i);
      return ends_here;
    }
    out->append(piece, i);
  }
  bool ended = false;
  while (i < count && !ended) {
    const std::size_t stop = count - i < sizeof piece ? count : i + sizeof piece;
    char* to = piece;
    while (i < stop) {
      const std::size_t plain = CopyPlainAscii(units + 2 * i, stop - i, to);
      to += plain;
      i += plain;
      if (i == stop) break;
      const auto unit = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
      ++i;
      if (unit == 0 && nul != Nul::kKept) {
        ended = nul == Nul::kEnds;
        if (ended) break;
        continue;
      }
      // A surrogate pair is one character, and one '?' in the code page.
      if (nul == Nul::kEnds && unit >= 0xD800 && unit <= 0xDBFF && i < count && units[2 * i + 1] >= 0xDC &&
          units[2 * i + 1] <= 0xDF) {
        ++i;
      }
      *to++ = static_cast<char>(unit < 0x80 ? unit : Utf16UnitToAnsi(unit));
    }
    out->append(piece, static_cast<std::size_t>(to - piece));
  }
  return ended;
}

std::uint32_t WriteAnsiRecord(const EventFields& event, std::vector<unsigned char>* out, std::size_t at) {
  const std::size_t names = evt::kRecordHeaderSize + event.source.size() + 1 + event.computer.size() + 1;
  const std::size_t sid_at = evt::RoundUp4(static_cast<std::uint32_t>(names));
  const std::size_t strings_at = sid_at + event.sid_size;
  const std::size_t data_at = strings_at + event.strings.size();
  const std::size_t length = evt::RoundUp4(static_cast<std::uint32_t>(data_at + event.data_size)) + 4;
  if (out->size() - at < length) out->resize(at + length);
  unsigned char* record = out->data() + at;
  evt::Store32(record + evt::kRecordLength, static_cast<std::uint32_t>(length));
  evt::Store32(record + evt::kRecordReserved, evt::kSignature);
  evt::Store32(record + evt::kRecordNumber, event.number);
  evt::Store32(record + evt::kRecordTimeGenerated, event.time_generated);
  evt::Store32(record + evt::kRecordTimeWritten, event.time_written);
  evt::Store32(record + evt::kRecordEventId, event.event_id);
  evt::Store16(record + evt::kRecordEventType, event.event_type);
  evt::Store16(record + evt::kRecordNumStrings, event.string_count);
  evt::Store16(record + evt::kRecordCategory, event.category);
  evt::Store16(record + evt::kRecordCategory + 2, 0);  // reserved flags
  evt::Store32(record + evt::kRecordCategory + 4, 0);  // closing record number
  evt::Store32(record + evt::kRecordStringOffset, static_cast<std::uint32_t>(strings_at));
  evt::Store32(record + evt::kRecordSidLength, event.sid_size);
  evt::Store32(record + evt::kRecordSidOffset, static_cast<std::uint32_t>(sid_at));
  evt::Store32(record + evt::kRecordDataLength, event.data_size);
  evt::Store32(record + evt::kRecordDataOffset, static_cast<std::uint32_t>(data_at));
  std::memcpy(record + evt::kRecordHeaderSize, event.source.data(), event.source.size());
  record[evt::kRecordHeaderSize + event.source.size()] = 0;
  std::memcpy(record + evt::kRecordHeaderSize + event.source.size() + 1, event.computer.data(), event.computer.size());
  // The computer's NUL and the padding up to the identifier, at most four
  // bytes; what lies past them is written next.
  evt::Store32(record + names - 1, 0);
  if (event.sid_size != 0) std::memcpy(record + sid_at, event.sid, event.sid_size);
  if (!event.strings.empty()) std::memcpy(record + strings_at, event.strings.data(), event.strings.size());
  if (event.data_size != 0) std::memcpy(record + data_at, event.data, event.data_size);
  // The padding up to the length at the end, at most three bytes.
  evt::Store32(record + data_at + event.data_size, 0);
  evt::Store32(record + length - 4, static_cast<std::uint32_t>(length));
  return static_cast<std::uint32_t>(length);
}

}  // namespace evtx
