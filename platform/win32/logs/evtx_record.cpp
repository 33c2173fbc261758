#include "evtx_record.h"

#include <cstring>

#include "evt_format.h"
#include "evtx_format.h"
#include "plain_ascii.h"
#include "text_primitives.h"

namespace evtx {

namespace {

struct Converted {
  std::size_t written;
  bool ended;  // by a NUL
};

// Converts units into `to`, which has room for `count` bytes (a unit is at
// most one byte). Returned, not written through a pointer: a local whose
// address is taken costs every call a stack guard in the hardened build.
Converted ConvertAnsi(const unsigned char* units, std::size_t count, char* to, Nul nul) {
  char* const start = to;
  std::size_t i = 0;
  bool ended = false;
  while (i < count) {
    const std::size_t plain = CopyPlainAscii(units + 2 * i, count - i, to);
    to += plain;
    i += plain;
    if (i == count) break;
    if (units[2 * i] == 0 && units[2 * i + 1] == 0 && nul != Nul::kKept) {
      ++i;
      ended = nul == Nul::kEnds;
      if (ended) break;
      continue;
    }
    // Only a text's surrogate pair is one character; elsewhere each unit is.
    std::size_t used = 1;
    *to++ = static_cast<char>(
        text::Utf16ToWindows1252(units + 2 * i, nul == Nul::kEnds ? count - i : 1, &used));
    i += used;
  }
  return {static_cast<std::size_t>(to - start), ended};
}

// Copies `count` bytes; up to 32, as most names, identifiers and strings
// of a record are, without a call (which cost a record about 100
// instructions in all), by two copies of a fixed size that may overlap.
inline void CopyBytes(unsigned char* to, const void* from, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(from);
  if (count > 32) {
    std::memcpy(to, bytes, count);
  } else if (count >= 16) {
    std::memcpy(to, bytes, 16);
    std::memcpy(to + count - 16, bytes + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, bytes, 8);
    std::memcpy(to + count - 8, bytes + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, bytes, 4);
    std::memcpy(to + count - 4, bytes + count - 4, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = bytes[i];
  }
}

}  // namespace

bool AppendAnsi(const unsigned char* units, std::size_t count, AnsiText* out, Nul nul) {
  char* to = out->Room(count);
  // Most texts are plain to their end or to the NUL that ends them.
  const std::size_t plain = CopyPlainAscii(units, count, to);
  if (plain == count || (nul == Nul::kEnds && units[2 * plain] == 0 && units[2 * plain + 1] == 0)) {
    out->Grow(plain);
    return plain != count;
  }
  const Converted rest = ConvertAnsi(units + 2 * plain, count - plain, to + plain, nul);
  out->Grow(plain + rest.written);
  return rest.ended;
}

bool AppendAnsi(const unsigned char* units, std::size_t count, std::string* out, Nul nul) {
  const std::size_t at = out->size();
  out->resize(at + count);
  const Converted converted = ConvertAnsi(units, count, &(*out)[at], nul);
  out->resize(at + converted.written);
  return converted.ended;
}

std::uint32_t WriteAnsiRecord(const EventFields& event, std::vector<unsigned char>* out,
                              std::size_t at) {
  const std::size_t names =
      evt::kRecordHeaderSize + event.source.size + 1 + event.computer.size + 1;
  const std::size_t sid_at = evt::RoundUp4(static_cast<std::uint32_t>(names));
  const std::size_t strings_at = sid_at + event.sid_size;
  const std::size_t data_at = strings_at + event.strings.size();
  const std::size_t length =
      evt::RoundUp4(static_cast<std::uint32_t>(data_at + event.data_size)) + 4;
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
  CopyBytes(record + evt::kRecordHeaderSize, event.source.data, event.source.size);
  record[evt::kRecordHeaderSize + event.source.size] = 0;
  CopyBytes(record + evt::kRecordHeaderSize + event.source.size + 1, event.computer.data,
            event.computer.size);
  // The computer's NUL and the padding up to the identifier, at most four
  // bytes; what lies past them is written next.
  evt::Store32(record + names - 1, 0);
  CopyBytes(record + sid_at, event.sid, event.sid_size);
  CopyBytes(record + strings_at, event.strings.data(), event.strings.size());
  CopyBytes(record + data_at, event.data, event.data_size);
  // The padding up to the length at the end, at most three bytes.
  evt::Store32(record + data_at + event.data_size, 0);
  evt::Store32(record + length - 4, static_cast<std::uint32_t>(length));
  return static_cast<std::uint32_t>(length);
}

}  // namespace evtx
