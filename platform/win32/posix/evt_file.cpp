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
  std::uint32_t units = 0;  // without the NUL
};

bool FindUtf16String(const unsigned char* record, std::uint32_t begin, std::uint32_t end,
                     Utf16Run* run) {
  for (std::uint32_t at = begin; at + 2 <= end; at += 2) {
    if (Load16(record + at) == 0) {
      *run = {begin, (at - begin) / 2};
      return true;
    }
  }
  return false;
}

bool InRange(std::uint32_t offset, std::uint32_t length, std::uint32_t begin, std::uint32_t end) {
  return offset >= begin && offset <= end && length <= end - offset;
}

// Writes (when out is not null) the ANSI form of a UTF-16 run with its NUL;
// returns its size in bytes. A surrogate pair becomes one '?'.
std::uint32_t ConvertRun(const unsigned char* record, const Utf16Run& run, unsigned char* out) {
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < run.units; ++i) {
    const char16_t unit = Load16(record + run.offset + 2 * i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < run.units) {
      const char16_t next = Load16(record + run.offset + 2 * (i + 1));
      if (next >= 0xDC00 && next <= 0xDFFF) ++i;
    }
    if (out != nullptr) out[written] = Utf16UnitToAnsi(unit);
    ++written;
  }
  if (out != nullptr) out[written] = 0;
  return written + 1;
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
  last_ = anchor_ = newest_;
  return ERROR_SUCCESS;
}

bool LogReader::Holds(std::uint32_t number) const {
  return count_ != 0 && number >= oldest_.number && number <= newest_.number;
}

std::uint32_t LogReader::RingOffset(std::uint32_t offset, std::int64_t distance) const {
  const std::int64_t ring = size_ - kHeaderSize;
  std::int64_t at = (static_cast<std::int64_t>(offset) - kHeaderSize + distance) % ring;
  if (at < 0) at += ring;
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
  if (Word(RingOffset(offset, kRecordReserved)) != kSignature ||
      Word(RingOffset(offset, kRecordNumber)) != number ||
      Word(RingOffset(offset, length - 4)) != length) {
    return false;
  }
  *position = {number, offset, length};
  return true;
}

bool LogReader::Locate(std::uint32_t number, Position* position) {
  // Step from whichever known record is nearest; a walk one record at a
  // time therefore costs one step per read whatever the log's size.
  Position from = last_;
  const auto distance = [number](const Position& p) {
    return number > p.number ? number - p.number : p.number - number;
  };
  if (distance(anchor_) < distance(from)) from = anchor_;
  if (distance(oldest_) < distance(from)) from = oldest_;
  if (distance(newest_) < distance(from)) from = newest_;

  while (from.number != number) {
    Position next;
    if (from.number < number) {
      if (!RecordAt(RingOffset(from.offset, from.length), from.number + 1, &next)) return false;
    } else {
      const std::uint32_t previous_length = Word(RingOffset(from.offset, -4));
      if (!RecordAt(RingOffset(from.offset, -static_cast<std::int64_t>(previous_length)),
                    from.number - 1, &next)) {
        return false;
      }
    }
    from = next;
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

  // First pass: find the strings and the size of the ANSI record.
  std::uint32_t strings_size = 0;
  std::uint32_t at = string_offset;
  for (std::uint16_t i = 0; i < string_count; ++i) {
    Utf16Run run;
    if (!FindUtf16String(record, at, body_end, &run)) return ERROR_EVENTLOG_FILE_CORRUPT;
    strings_size += ConvertRun(record, run, nullptr);
    at = run.offset + 2 * run.units + 2;
  }
  const std::uint32_t names_end =
      kRecordHeaderSize + ConvertRun(record, source, nullptr) + ConvertRun(record, computer, nullptr);
  const std::uint32_t sid_at = RoundUp4(names_end);
  const std::uint32_t strings_at = sid_at + sid_length;
  const std::uint32_t data_at = strings_at + strings_size;
  const std::uint32_t total = RoundUp4(data_at + data_length) + 4;
  *length = total;
  if (total > capacity) return ERROR_INSUFFICIENT_BUFFER;

  // Second pass: write it.
  std::memset(out, 0, total);
  std::memcpy(out, record, kRecordHeaderSize);
  std::uint32_t written = kRecordHeaderSize;
  written += ConvertRun(record, source, out + written);
  ConvertRun(record, computer, out + written);
  if (sid_length != 0) std::memcpy(out + sid_at, record + sid_offset, sid_length);
  written = strings_at;
  at = string_offset;
  for (std::uint16_t i = 0; i < string_count; ++i) {
    Utf16Run run;
    FindUtf16String(record, at, body_end, &run);
    written += ConvertRun(record, run, out + written);
    at = run.offset + 2 * run.units + 2;
  }
  if (data_length != 0) std::memcpy(out + data_at, record + data_offset, data_length);
  Store32(out + kRecordLength, total);
  Store32(out + kRecordStringOffset, strings_at);
  Store32(out + kRecordSidOffset, sid_at);
  Store32(out + kRecordDataOffset, data_at);
  Store32(out + total - 4, total);
  return ERROR_SUCCESS;
}

}  // namespace evt
