/*
 * Finds records by number in an event log image held in memory and rewrites them from UTF-16 into
 * the ANSI layout. The records lie in a ring that starts after the file header and wraps at the
 * image's end, so offsets are moved by RingOffset and a record or word may be split in two. Open
 * must succeed first: it sets the oldest and newest positions that every later search starts from.
 * A read then checks the number, walks record by record to it, joins a split record and converts
 * it, leaving its position in last_ for the next read.
 */
#include "evt_file.h"

#include <algorithm>
#include <cstring>

#include "evt_format.h"
#include "utf.h"

namespace evt {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool InRange(std::uint32_t offset, std::uint32_t length, std::uint32_t begin, std::uint32_t end) {
  // Compares with a subtraction because offset + length could wrap: with offset 60, length
  // 0xFFFFFFF0 and end 200 the sum would be 44 and pass.
  return offset >= begin && offset <= end && length <= end - offset;
}

// Writes a record in the ANSI layout into a buffer of limited size in one
// pass; past the end it only counts, so that a record that does not fit
// still learns the size it needs.
struct AnsiWriter {
  unsigned char* out;
  std::uint32_t capacity;
  std::uint32_t at;

  void Put(unsigned char byte) {
    if (at < capacity) out[at] = byte;
    ++at;
  }
  void Copy(const unsigned char* bytes, std::uint32_t count) {
    // All or nothing: a block that does not fit is not written in part, yet at still advances by
    // its full count.
    if (at <= capacity && count <= capacity - at) std::memcpy(out + at, bytes, count);
    at += count;
  }
  void PadTo4() {
    while (at % 4 != 0) Put(0);
  }
};

// Writes the ANSI form of the UTF-16 string at begin with its NUL, a
// surrogate pair as one character. Returns the offset after the string's
// NUL, or 0 when it has none before end.
std::uint32_t ConvertString(const unsigned char* record, std::uint32_t begin, std::uint32_t end,
                            AnsiWriter* writer) {
  for (std::uint32_t at = begin; at + 2 <= end; at += 2) {
    const char16_t unit = Load16(record + at);
    if (unit < 0x80) {
      writer->Put(static_cast<unsigned char>(unit));
      if (unit == 0) return at + 2;
      continue;
    }
    // Skips the low half here and the loop skips the high half, so four bytes of input give one
    // byte out. A surrogate without its partner is converted as a unit of its own.
    if (IsHighSurrogate(unit) && at + 4 <= end && IsLowSurrogate(Load16(record + at + 2))) at += 2;
    writer->Put(Utf16UnitToAnsi(unit));
  }
  return 0;
}

}  // namespace

DWORD LogReader::Open(const unsigned char* image, std::size_t size) {
  // The image is not copied; it must stay in place as long as the reader is used.
  image_ = image;
  if (size < kHeaderSize + kEofRecordSize || size > 0xFFFFFFFFu) return ERROR_EVENTLOG_FILE_CORRUPT;
  size_ = static_cast<std::uint32_t>(size);
  if (Load32(image) != kHeaderSize || Load32(image + 4) != kSignature ||
      Load32(image + kHeaderEndHeaderSize) != kHeaderSize || Load32(image + 8) != 1) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t start = Load32(image + kHeaderStartOffset);
  const std::uint32_t end = Load32(image + kHeaderEndOffset);
  if (start < kHeaderSize || start >= size_ || end < kHeaderSize || end >= size_) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }

  // The end-of-file record is rewritten with every record, so its numbers
  // hold even when the header was not brought up to date.
  if (Word(end) != kEofRecordSize || Word(RingOffset(end, kEofRecordSize - 4)) != kEofRecordSize) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (Word(RingOffset(end, 4 + 4 * i)) != kEofMarkers[i]) return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t current = Word(RingOffset(end, kEofCurrentRecord));
  const std::uint32_t oldest = Word(RingOffset(end, kEofOldestRecord));
  // An empty log opens successfully. With a count of 0 Holds refuses every number, so the
  // positions left unset here are not used.
  if (start == end || oldest == 0 || current <= oldest) {
    count_ = 0;
    return ERROR_SUCCESS;
  }
  // The current number is the one the next record will get: oldest 5 and current 8 mean records 5,
  // 6 and 7. Only the two end ones are checked below; those between are checked when a walk
  // reaches them.
  count_ = current - oldest;

  // The newest record ends where the end-of-file record begins.
  const std::uint32_t newest_length = Word(RingOffset(end, -4));
  if (!RecordAt(start, oldest, &oldest_) ||
      !RecordAt(RingOffset(end, -static_cast<std::int64_t>(newest_length)), current - 1, &newest_)) {
    count_ = 0;
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  last_ = newest_;
  return ERROR_SUCCESS;
}

bool LogReader::Holds(std::uint32_t number) const {
  return count_ != 0 && number >= oldest_.number && number <= newest_.number;
}

// Moves an offset by a signed distance and wraps it into kHeaderSize up to, not including, size_.
// The sum is 64-bit so that a step back can go below zero.
std::uint32_t LogReader::RingOffset(std::uint32_t offset, std::int64_t distance) const {
  const std::int64_t ring = size_ - kHeaderSize;
  std::int64_t at = static_cast<std::int64_t>(offset) - kHeaderSize + distance;
  // Steps within the ring need no division; lengths read from a damaged
  // file may be anything.
  if (at >= ring) {
    at -= ring;
    if (at >= ring) at %= ring;
  } else if (at < 0) {
    at += ring;
    if (at < 0) {
      // The remainder keeps the sign: in a ring of 100, -250 becomes -150, then -50, and one more
      // ring makes it 50.
      at %= ring;
      if (at < 0) at += ring;
    }
  }
  return static_cast<std::uint32_t>(at + kHeaderSize);
}

std::uint32_t LogReader::Word(std::uint32_t offset) const {
  if (offset + 4 <= size_) return Load32(image_ + offset);
  unsigned char bytes[4];
  // The word is split by the ring's end, so each byte's offset is wrapped by itself.
  for (std::uint32_t i = 0; i < 4; ++i) bytes[i] = image_[RingOffset(offset, i)];
  return Load32(bytes);
}

// Accepts a record only with a plausible length, the signature, the expected number and the same
// length at its end. *position is written only on success.
bool LogReader::RecordAt(std::uint32_t offset, std::uint32_t number, Position* position) const {
  const std::uint32_t length = Word(offset);
  if (length < kRecordHeaderSize + 4 || length % 4 != 0 || length > size_ - kHeaderSize) return false;
  if (offset + length <= size_) {  // most records do not run past the ring's end
    const unsigned char* record = image_ + offset;
    if (Load32(record + kRecordReserved) != kSignature || Load32(record + kRecordNumber) != number ||
        Load32(record + length - 4) != length) {
      return false;
    }
    *position = {number, offset, length};
    return true;
  }
  if (Word(RingOffset(offset, kRecordReserved)) != kSignature ||
      Word(RingOffset(offset, kRecordNumber)) != number ||
      Word(RingOffset(offset, length - 4)) != length) {
    return false;
  }
  *position = {number, offset, length};
  return true;
}

// Moves one record; toward only gives the direction and must differ from from.number. Going back
// works because the word just before a record is the previous record's length.
bool LogReader::Step(const Position& from, std::uint32_t toward, Position* next) const {
  if (from.number < toward) return RecordAt(RingOffset(from.offset, from.length), from.number + 1, next);
  const std::uint32_t previous_length = Word(RingOffset(from.offset, -4));
  return RecordAt(RingOffset(from.offset, -static_cast<std::int64_t>(previous_length)),
                  from.number - 1, next);
}

bool LogReader::Locate(std::uint32_t number, Position* position) {
  // Step from whichever known record is nearest; a walk one record at a
  // time therefore costs one step per read whatever the log's size.
  if (number + 1 == last_.number || number == last_.number + 1) {
    Position next;
    if (!Step(last_, number, &next)) return false;
    last_ = *position = next;
    return true;
  }
  // For records 1 to 1000 with the last read at 400, number 950 is 550, 949 and 50 steps away, so
  // the walk goes back from the newest.
  Position from = last_;
  const auto distance = [number](const Position& p) {
    return number > p.number ? number - p.number : p.number - number;
  };
  if (distance(oldest_) < distance(from)) from = oldest_;
  if (distance(newest_) < distance(from)) from = newest_;

  while (from.number != number) {
    // Input and output may be the same position, as the new offset is computed before RecordAt
    // writes it.
    if (!Step(from, number, &from)) return false;
  }
  // Set only after a complete walk, so a failed one leaves last_ at a record that was checked.
  last_ = from;
  *position = from;
  return true;
}

// The pointer is into the image, or for a split record into split_record_, where the next split
// record replaces it.
const unsigned char* LogReader::RecordBytes(const Position& position) {
  if (position.offset + position.length <= size_) return image_ + position.offset;
  split_record_.resize(position.length);
  const std::uint32_t head = size_ - position.offset;
  std::memcpy(split_record_.data(), image_ + position.offset, head);
  std::memcpy(split_record_.data() + head, image_ + kHeaderSize, position.length - head);
  return split_record_.data();
}

// When the buffer is too small, returns ERROR_INSUFFICIENT_BUFFER with the needed size in *length;
// out may then hold part of a record. Other failures leave *length at 0.
DWORD LogReader::ReadAnsi(std::uint32_t number, unsigned char* out, std::uint32_t capacity,
                          std::uint32_t* length) {
  *length = 0;
  Position position;
  if (!Holds(number) || !Locate(number, &position)) return ERROR_EVENTLOG_FILE_CORRUPT;
  const unsigned char* record = RecordBytes(position);
  const std::uint32_t body_end = position.length - 4;

  const std::uint16_t string_count = Load16(record + kRecordNumStrings);
  const std::uint32_t string_offset = Load32(record + kRecordStringOffset);
  const std::uint32_t sid_length = Load32(record + kRecordSidLength);
  const std::uint32_t sid_offset = Load32(record + kRecordSidOffset);
  const std::uint32_t data_length = Load32(record + kRecordDataLength);
  const std::uint32_t data_offset = Load32(record + kRecordDataOffset);
  // Offsets of absent parts are not checked. The strings' total length is not known yet, so only
  // their start is checked; ConvertString stops at body_end.
  if ((sid_length != 0 && !InRange(sid_offset, sid_length, kRecordHeaderSize, body_end)) ||
      (data_length != 0 && !InRange(data_offset, data_length, kRecordHeaderSize, body_end)) ||
      (string_count != 0 && !InRange(string_offset, 0, kRecordHeaderSize, body_end))) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }

  AnsiWriter writer{out, capacity, 0};
  writer.Copy(record, kRecordHeaderSize);
  const std::uint32_t computer = ConvertString(record, kRecordHeaderSize, body_end, &writer);
  if (computer == 0 || ConvertString(record, computer, body_end, &writer) == 0) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  writer.PadTo4();
  const std::uint32_t sid_at = writer.at;
  writer.Copy(record + sid_offset, sid_length);
  const std::uint32_t strings_at = writer.at;
  std::uint32_t next_string = string_offset;
  for (std::uint16_t i = 0; i < string_count; ++i) {
    next_string = ConvertString(record, next_string, body_end, &writer);
    if (next_string == 0) return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t data_at = writer.at;
  writer.Copy(record + data_offset, data_length);
  writer.PadTo4();
  // Adds the closing length word: 118 bytes are padded to 120 and make a total of 124.
  const std::uint32_t total = writer.at + 4;
  *length = total;
  if (total > capacity) return ERROR_INSUFFICIENT_BUFFER;

  // The copied header still has the UTF-16 record's length and offsets, which the shorter strings
  // have shifted. Its counts and the SID and data lengths remain right.
  Store32(out + kRecordLength, total);
  Store32(out + kRecordStringOffset, strings_at);
  Store32(out + kRecordSidOffset, sid_at);
  Store32(out + kRecordDataOffset, data_at);
  Store32(out + total - 4, total);
  return ERROR_SUCCESS;
}

}  // namespace evt
