#include "evt_reader.h"

#include <cstring>

#include "evt_format.h"
#include "log_damage.h"
#include "plain_ascii.h"
#include "text_primitives.h"

using namespace evt;

namespace {

bool InRange(std::uint32_t offset, std::uint32_t length, std::uint32_t begin, std::uint32_t end) {
  return offset >= begin && offset <= end && length <= end - offset;
}

// Writes the ANSI forms of the `strings` UTF-16 strings from `from` in the
// record on, each with its NUL, at `to`, a surrogate pair as one
// character; the bytes up to one for each unit before end may be
// overwritten. Returns where the ANSI strings end, or nullptr when one has
// no NUL before end. Kept out of line: the read's path, where the strings
// are plain, then keeps its registers.
[[gnu::noinline]] unsigned char* ConvertStrings(const unsigned char* record, std::uint32_t from,
                                                std::uint32_t end, std::size_t strings,
                                                unsigned char* to) {
  while (strings != 0) {
    if (from + 2 > end) return nullptr;
    const PlainCopy plain =
        CopyPlainStrings(record + from, (end - from) / 2, strings, reinterpret_cast<char*>(to));
    to += plain.units;
    from += static_cast<std::uint32_t>(2 * plain.units);
    strings = plain.strings;
    if (strings == 0 || from + 2 > end) continue;
    std::size_t used = 0;
    *to++ = text::Utf16ToWindows1252(record + from, (end - from) / 2, &used);
    from += static_cast<std::uint32_t>(2 * used);
  }
  return to;
}

// ConvertStrings without its loop for strings that are plain ASCII all
// through, the most of them; it goes on from the first unit that is not.
inline unsigned char* ConvertPlainStrings(const unsigned char* record, std::uint32_t from,
                                          std::uint32_t end, std::size_t strings,
                                          unsigned char* to) {
  if (strings == 0) return to;
  if (from + 2 > end) return nullptr;
  const PlainCopy plain =
      CopyPlainStrings(record + from, (end - from) / 2, strings, reinterpret_cast<char*>(to));
  if (plain.strings == 0) return to + plain.units;
  return ConvertStrings(record, from + static_cast<std::uint32_t>(2 * plain.units), end,
                        plain.strings, to + plain.units);
}

unsigned char* CopyBytes(const unsigned char* from, std::uint32_t count, unsigned char* to) {
  if (count != 0) std::memcpy(to, from, count);
  return to + count;
}

// Pads to a multiple of 4 bytes from start. The zeros are written whole:
// what follows the padding overwrites those beyond it.
unsigned char* PadTo4(const unsigned char* start, unsigned char* to) {
  Store32(to, 0);
  return to + (0u - static_cast<std::uint32_t>(to - start)) % 4;
}

// Converts the record into *out from offset `at` on, making out larger
// when it needs more room; returns the converted record's size, or 0 when
// an offset or a string does not lie inside the record. Inline in each
// caller: called out of line it cost the walk about 20 instructions a
// record.
[[gnu::always_inline]] inline std::uint32_t ConvertRecord(const unsigned char* record,
                                                          std::uint32_t length,
                                                          std::vector<unsigned char>* into,
                                                          std::size_t at) {
  const std::uint32_t body_end = length - 4;
  const std::uint16_t string_count = Load16(record + kRecordNumStrings);
  const std::uint32_t string_offset = Load32(record + kRecordStringOffset);
  const std::uint32_t sid_length = Load32(record + kRecordSidLength);
  const std::uint32_t sid_offset = Load32(record + kRecordSidOffset);
  const std::uint32_t data_length = Load32(record + kRecordDataLength);
  const std::uint32_t data_offset = Load32(record + kRecordDataOffset);
  if ((sid_length != 0 && !InRange(sid_offset, sid_length, kRecordHeaderSize, body_end)) ||
      (data_length != 0 && !InRange(data_offset, data_length, kRecordHeaderSize, body_end)) ||
      (string_count != 0 && !InRange(string_offset, 0, kRecordHeaderSize, body_end))) {
    return 0;
  }
  // Room enough: the names and strings give at most one byte per two of
  // the body, and the bytes a string's conversion may overwrite past its
  // end at most one per two more, the two together at most one per byte of
  // the body; the SID and data (checked to lie in the body) are copied as
  // they are, with up to 3 bytes of padding after each of two parts.
  const std::size_t room = std::size_t{length} + sid_length + data_length + 8;
  if (into->size() - at < room) into->resize(at + room);
  unsigned char* const out = into->data() + at;

  std::memcpy(out, record, kRecordHeaderSize);
  // The source's name and the computer's.
  unsigned char* to =
      ConvertPlainStrings(record, kRecordHeaderSize, body_end, 2, out + kRecordHeaderSize);
  if (to == nullptr) return 0;
  to = PadTo4(out, to);
  const auto offset = [out](const unsigned char* p) { return static_cast<std::uint32_t>(p - out); };
  Store32(out + kRecordSidOffset, offset(to));
  to = CopyBytes(record + sid_offset, sid_length, to);
  Store32(out + kRecordStringOffset, offset(to));
  to = ConvertPlainStrings(record, string_offset, body_end, string_count, to);
  if (to == nullptr) return 0;
  Store32(out + kRecordDataOffset, offset(to));
  to = CopyBytes(record + data_offset, data_length, to);
  to = PadTo4(out, to);
  const std::uint32_t total = offset(to) + 4;
  Store32(out + kRecordLength, total);
  Store32(to, total);
  return total;
}

}  // namespace

DWORD EvtReader::Open() {
  size_ = bytes_->Size();
  if (size_ < kHeaderSize + kEofRecordSize)
    return Refuse(Damaged("file too short for a header and an end record", size_));
  const unsigned char* head = bytes_->At(0, kHeaderSize);
  if (head == nullptr) return Refuse(Damaged("file header unreadable", 0));
  if (Load32(head + kHeaderSignature) != kSignature)
    return Refuse(Damaged("file header: no signature", kHeaderSignature));
  if (Load32(head + kHeaderLeadingSize) != kHeaderSize ||
      Load32(head + kHeaderEndHeaderSize) != kHeaderSize) {
    return Refuse(Damaged("file header: size is not 48", kHeaderLeadingSize));
  }
  if (Load32(head + kHeaderMajorVersion) != 1)
    return Refuse(Damaged("file header: major version is not 1", kHeaderMajorVersion));
  std::uint32_t start = Load32(head + kHeaderStartOffset);
  std::uint32_t end = Load32(head + kHeaderEndOffset);
  const bool dirty = (Load32(head + kHeaderFlags) & kFlagDirty) != 0;
  const std::uint32_t header_next = Load32(head + kHeaderCurrentRecord);
  if (!InRing(start) || !InRing(end))
    return Refuse(Damaged("file header: start or end offset outside the file", kHeaderStartOffset));
  // A log copied while the service kept it open (dirty) goes on past the
  // header's end: the true end is where its records lead.
  if (dirty) {
    if (Damage damage = FollowToEndRecord(header_next, &end)) return Refuse(damage);
  }

  // The end-of-file record is rewritten with every record, so its numbers
  // hold even when the header was not brought up to date.
  const unsigned char* eof = Bytes(end, kEofRecordSize);
  if (eof == nullptr || Load32(eof) != kEofRecordSize ||
      Load32(eof + kEofRecordSize - 4) != kEofRecordSize) {
    return Refuse(Damaged("end record: size is not 40", end));
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (Load32(eof + kEofFirstMarker + 4 * i) != kEofMarkers[i])
      return Refuse(Damaged("end record: markers do not match", end));
  }
  if (dirty) {
    if (Load32(eof + kEofEndOffset) != end)
      return Refuse(
          Damaged("end record: its end offset is not where it lies", end + kEofEndOffset));
    // Records written since the header may have overwritten the oldest.
    start = Load32(eof + kEofStartOffset);
    if (!InRing(start))
      return Refuse(Damaged("end record: start offset outside the file", end + kEofStartOffset));
  }
  const std::uint32_t current = Load32(eof + kEofCurrentRecord);
  const std::uint32_t oldest = Load32(eof + kEofOldestRecord);
  // An empty log has no oldest record; the newest may be 0xFFFFFFFF, and
  // the next one then has number 0.
  if (start == end || oldest == 0 || current == oldest) return ERROR_SUCCESS;

  // The newest record ends where the end-of-file record begins.
  std::uint32_t oldest_length = 0;
  std::uint32_t newest_length = 0;
  if (Damage damage = Word(start, &oldest_length)) return Refuse(damage);
  const unsigned char* record = nullptr;
  if (Damage damage = RecordAt(start, oldest_length, oldest, &oldest_, &record))
    return Refuse(damage);
  if (Damage damage = Word(Back(end, 4), &newest_length)) return Refuse(damage);
  if (newest_length > Ring()) return Refuse(Damaged("newest record damaged", end));
  if (Damage damage =
          RecordAt(Back(end, newest_length), newest_length, current - 1, &newest_, &record)) {
    return Refuse(damage);
  }
  oldest_number_ = oldest;
  number_count_ = current - oldest;
  last_ = newest_;
  return ERROR_SUCCESS;
}

Damage EvtReader::FollowToEndRecord(std::uint32_t number, std::uint32_t* end) {
  std::uint64_t followed = 0;
  for (;;) {
    std::uint32_t length = 0;
    if (Damage damage = Word(*end, &length)) return damage;
    if (length == kEofRecordSize) return kSound;  // no record is that short
    if (length < kRecordHeaderSize + 4)
      return Damaged("end record: not where the records lead", *end);
    Position record;
    const unsigned char* bytes = nullptr;
    if (Damage damage = RecordAt(*end, length, number, &record, &bytes)) return damage;
    followed += length;
    if (followed > Ring())
      return Damaged("records: run round the whole file to no end record", *end);
    *end = Forward(*end, length);
    ++number;
  }
}

const unsigned char* EvtReader::Joined(std::uint32_t offset, std::uint32_t count) {
  const std::uint32_t head = size_ - offset;
  joined_.resize(count);
  const unsigned char* part = bytes_->At(offset, head);
  if (part == nullptr) return nullptr;
  std::memcpy(joined_.data(), part, head);
  part = bytes_->At(kHeaderSize, count - head);
  if (part == nullptr) return nullptr;
  std::memcpy(joined_.data() + head, part, count - head);
  return joined_.data();
}

inline Damage EvtReader::RecordAt(std::uint32_t offset, std::uint32_t length, std::uint32_t number,
                                  Position* position, const unsigned char** bytes) {
  if (length < kRecordHeaderSize + 4 || length % 4 != 0 || length > Ring()) {
    return Damaged("record: length does not add up", offset);
  }
  const unsigned char* record = Bytes(offset, length);
  if (record == nullptr) return Damaged("record: cut short or unreadable", offset);
  if (Load32(record + kRecordReserved) != kSignature)
    return Damaged("record: no signature", offset + kRecordReserved);
  if (Load32(record + kRecordLength) != length || Load32(record + length - 4) != length) {
    return Damaged("record: length does not add up", offset);
  }
  if (Load32(record + kRecordNumber) != number)
    return Damaged("record: number out of sequence", offset + kRecordNumber);
  *position = {number, offset, length};
  *bytes = record;
  return kSound;
}

inline Damage EvtReader::Word(std::uint32_t offset, std::uint32_t* value) {
  const unsigned char* bytes = Bytes(offset, 4);
  if (bytes == nullptr) return Damaged("record: cut short or unreadable", offset);
  *value = Load32(bytes);
  return kSound;
}

Damage EvtReader::Next(const Position& from, Position* next, const unsigned char** bytes) {
  const std::uint32_t offset = Forward(from.offset, from.length);
  std::uint32_t length = 0;
  if (Damage damage = Word(offset, &length)) return damage;
  return RecordAt(offset, length, from.number + 1, next, bytes);
}

// A record's length is also its last word, just before the next record.
inline Damage EvtReader::Previous(const Position& from, Position* previous,
                                  const unsigned char** bytes) {
  std::uint32_t length = 0;
  const std::uint32_t word = Back(from.offset, 4);
  if (Damage damage = Word(word, &length)) return damage;
  if (length > Ring()) return Damaged("record: length does not add up", word);
  return RecordAt(Back(from.offset, length), length, from.number - 1, previous, bytes);
}

Damage EvtReader::Locate(std::uint32_t number, const unsigned char** bytes) {
  *bytes = nullptr;
  // A walk asks for the record next to the last one.
  if (number == last_.number + 1) return Next(last_, &last_, bytes);
  if (number == last_.number - 1) return Previous(last_, &last_, bytes);
  // Otherwise from the nearest known record, counting from the oldest.
  const std::uint32_t target = number - oldest_.number;
  const auto distance = [&](const Position& p) {
    const std::uint32_t at = p.number - oldest_.number;
    return at < target ? target - at : at - target;
  };
  Position from = last_;
  if (distance(oldest_) < distance(from)) from = oldest_;
  if (distance(newest_) < distance(from)) from = newest_;
  while (from.number != number) {
    if (Damage damage = from.number - oldest_.number < target ? Next(from, &from, bytes)
                                                              : Previous(from, &from, bytes)) {
      return damage;
    }
  }
  last_ = from;
  return kSound;
}

[[gnu::always_inline]] inline DWORD EvtReader::WriteConverted(const unsigned char* record,
                                                              std::vector<unsigned char>* out,
                                                              std::size_t at,
                                                              std::uint32_t* length) {
  *length = ConvertRecord(record, last_.length, out, at);
  if (*length == 0) {
    return Refuse(Damaged("record: a name, string or offset outside the record", last_.offset));
  }
  return ERROR_SUCCESS;
}

DWORD EvtReader::WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                           std::uint32_t* length) {
  if (!Holds(number)) return Refuse(Damaged("record not found", 0));
  // A walk steps back from the record it read last; the step's bytes stay
  // out of memory.
  if (number != last_.number - 1) return WriteLocated(number, out, at, length);
  const unsigned char* record = nullptr;
  if (Damage damage = Previous(last_, &last_, &record)) return Refuse(damage);
  return WriteConverted(record, out, at, length);
}

DWORD EvtReader::WriteLocated(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                              std::uint32_t* length) {
  const unsigned char* record = nullptr;
  if (Damage damage = Locate(number, &record)) return Refuse(damage);
  // A record known from before is fetched again, as its bytes may have been
  // read again since it was found: what is converted must still be the
  // record.
  if (record == nullptr) {
    record = Bytes(last_.offset, last_.length);
    if (record == nullptr || Load32(record + kRecordLength) != last_.length ||
        Load32(record + kRecordNumber) != number ||
        Load32(record + last_.length - 4) != last_.length) {
      return Refuse(Damaged("record changed while it was read", last_.offset));
    }
  }
  return WriteConverted(record, out, at, length);
}

bool WideRecordToAnsi(const unsigned char* record, std::uint32_t length,
                      std::vector<unsigned char>* out, std::size_t at, std::uint32_t* written) {
  *written = ConvertRecord(record, length, out, at);
  return *written != 0;
}
