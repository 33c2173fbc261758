#include "evt_file.h"

#include <algorithm>
#include <cstring>

#include "evt_format.h"
#include "utf.h"

namespace evt {
namespace {

// A NUL-terminated UTF-16 string inside a record.
struct Utf16Run {
  std::uint32_t offset = 0;
  std::uint32_t units = 0;        // without the NUL
  std::uint32_t ansi_size = 0;    // its ANSI form with the NUL
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Finds the string that starts at begin and measures its ANSI form, where a
// surrogate pair becomes one character.
bool FindUtf16String(const unsigned char* record, std::uint32_t begin, std::uint32_t end,
                     Utf16Run* run) {
  std::uint32_t at = begin;
  char16_t highest = 0;
  for (; at + 2 <= end; at += 2) {
    const char16_t unit = Load16(record + at);
    if (unit == 0) break;
    highest = unit > highest ? unit : highest;
  }
  if (at + 2 > end) return false;
  const std::uint32_t units = (at - begin) / 2;
  std::uint32_t pairs = 0;
  if (highest >= 0xDC00) {
    for (std::uint32_t i = 0; i + 1 < units; ++i) {
      if (IsHighSurrogate(Load16(record + begin + 2 * i)) &&
          IsLowSurrogate(Load16(record + begin + 2 * i + 2))) {
        ++pairs;
        ++i;
      }
    }
  }
  *run = {begin, units, units - pairs + 1};
  return true;
}

bool InRange(std::uint32_t offset, std::uint32_t length, std::uint32_t begin, std::uint32_t end) {
  return offset >= begin && offset <= end && length <= end - offset;
}

// Writes the ANSI form of the string at *units with its NUL, a surrogate
// pair as one character, and moves *units past the NUL; returns the end of
// what it wrote. The string was found whole before.
unsigned char* ConvertString(const unsigned char** units, unsigned char* out) {
  const unsigned char* at = *units;
  for (;; at += 2) {
    const char16_t unit = Load16(at);
    if (unit < 0x80) {
      *out++ = static_cast<unsigned char>(unit);
      if (unit == 0) break;
      continue;
    }
    if (IsHighSurrogate(unit) && IsLowSurrogate(Load16(at + 2))) at += 2;
    *out++ = Utf16UnitToAnsi(unit);
  }
  *units = at + 2;
  return out;
}

}  // namespace

DWORD LogReader::Open(const unsigned char* image, std::size_t size) {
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
  if (start == end || oldest == 0 || current <= oldest) {
    count_ = 0;
    return ERROR_SUCCESS;
  }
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
      at %= ring;
      if (at < 0) at += ring;
    }
  }
  return static_cast<std::uint32_t>(at + kHeaderSize);
}

std::uint32_t LogReader::Word(std::uint32_t offset) const {
  if (offset + 4 <= size_) return Load32(image_ + offset);
  unsigned char bytes[4];
  for (std::uint32_t i = 0; i < 4; ++i) bytes[i] = image_[RingOffset(offset, i)];
  return Load32(bytes);
}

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
  Position from = last_;
  const auto distance = [number](const Position& p) {
    return number > p.number ? number - p.number : p.number - number;
  };
  if (distance(oldest_) < distance(from)) from = oldest_;
  if (distance(newest_) < distance(from)) from = newest_;

  while (from.number != number) {
    if (!Step(from, number, &from)) return false;
  }
  last_ = from;
  *position = from;
  return true;
}

const unsigned char* LogReader::RecordBytes(const Position& position) {
  if (position.offset + position.length <= size_) return image_ + position.offset;
  split_record_.resize(position.length);
  const std::uint32_t head = size_ - position.offset;
  std::memcpy(split_record_.data(), image_ + position.offset, head);
  std::memcpy(split_record_.data() + head, image_ + kHeaderSize, position.length - head);
  return split_record_.data();
}

DWORD LogReader::ReadAnsi(std::uint32_t number, unsigned char* out, std::uint32_t capacity,
                          std::uint32_t* length) {
  *length = 0;
  Position position;
  if (!Holds(number) || !Locate(number, &position)) return ERROR_EVENTLOG_FILE_CORRUPT;
  const unsigned char* record = RecordBytes(position);
  const std::uint32_t body_end = position.length - 4;

  Utf16Run source, computer;
  if (!FindUtf16String(record, kRecordHeaderSize, body_end, &source) ||
      !FindUtf16String(record, source.offset + 2 * source.units + 2, body_end, &computer)) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint16_t string_count = Load16(record + kRecordNumStrings);
  const std::uint32_t string_offset = Load32(record + kRecordStringOffset);
  const std::uint32_t sid_length = Load32(record + kRecordSidLength);
  const std::uint32_t sid_offset = Load32(record + kRecordSidOffset);
  const std::uint32_t data_length = Load32(record + kRecordDataLength);
  const std::uint32_t data_offset = Load32(record + kRecordDataOffset);
  if ((sid_length != 0 && !InRange(sid_offset, sid_length, kRecordHeaderSize, body_end)) ||
      (data_length != 0 && !InRange(data_offset, data_length, kRecordHeaderSize, body_end)) ||
      (string_count != 0 && !InRange(string_offset, 0, kRecordHeaderSize, body_end))) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }

  // Measure first: nothing is written unless the whole record fits.
  std::uint32_t strings_size = 0;
  std::uint32_t at = string_offset;
  for (std::uint16_t i = 0; i < string_count; ++i) {
    Utf16Run run;
    if (!FindUtf16String(record, at, body_end, &run)) return ERROR_EVENTLOG_FILE_CORRUPT;
    strings_size += run.ansi_size;
    at = run.offset + 2 * run.units + 2;
  }
  const std::uint32_t names_end = kRecordHeaderSize + source.ansi_size + computer.ansi_size;
  const std::uint32_t sid_at = RoundUp4(names_end);
  const std::uint32_t strings_at = sid_at + sid_length;
  const std::uint32_t data_at = strings_at + strings_size;
  const std::uint32_t data_end = data_at + data_length;
  const std::uint32_t total = RoundUp4(data_end) + 4;
  *length = total;
  if (total > capacity) return ERROR_INSUFFICIENT_BUFFER;

  std::memcpy(out, record, kRecordHeaderSize);
  const unsigned char* names = record + source.offset;  // the computer's name follows the source's
  ConvertString(&names, ConvertString(&names, out + kRecordHeaderSize));
  std::memset(out + names_end, 0, sid_at - names_end);
  if (sid_length != 0) std::memcpy(out + sid_at, record + sid_offset, sid_length);
  const unsigned char* strings = record + string_offset;
  unsigned char* written = out + strings_at;
  for (std::uint16_t i = 0; i < string_count; ++i) written = ConvertString(&strings, written);
  if (data_length != 0) std::memcpy(out + data_at, record + data_offset, data_length);
  std::memset(out + data_end, 0, total - 4 - data_end);
  Store32(out + kRecordLength, total);
  Store32(out + kRecordStringOffset, strings_at);
  Store32(out + kRecordSidOffset, sid_at);
  Store32(out + kRecordDataOffset, data_at);
  Store32(out + total - 4, total);
  return ERROR_SUCCESS;
}

}  // namespace evt
