#include "evt_reader.h"

#include <cstring>

#include "evt_format.h"
#include "utf.h"

using namespace evt;

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool InRange(std::uint32_t offset, std::uint32_t length, std::uint32_t begin, std::uint32_t end) {
  return offset >= begin && offset <= end && length <= end - offset;
}

// Appends one record in the ANSI layout; offsets are from its start.
struct AnsiWriter {
  std::vector<unsigned char>* out;
  std::size_t start;

  std::uint32_t At() const { return static_cast<std::uint32_t>(out->size() - start); }
  void Put(unsigned char byte) { out->push_back(byte); }
  void Copy(const unsigned char* bytes, std::uint32_t count) { out->insert(out->end(), bytes, bytes + count); }
  void PadTo4() {
    while (At() % 4 != 0) Put(0);
  }
  void Store(std::uint32_t at, std::uint32_t value) { Store32(out->data() + start + at, value); }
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
    if (IsHighSurrogate(unit) && at + 4 <= end && IsLowSurrogate(Load16(record + at + 2))) at += 2;
    writer->Put(Utf16UnitToAnsi(unit));
  }
  return 0;
}

// The record's body after its fixed head, converted; false when an offset
// or a string does not lie inside the record.
bool ConvertRecord(const unsigned char* record, std::uint32_t length, AnsiWriter* writer) {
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
    return false;
  }

  writer->Copy(record, kRecordHeaderSize);
  const std::uint32_t computer = ConvertString(record, kRecordHeaderSize, body_end, writer);
  if (computer == 0 || ConvertString(record, computer, body_end, writer) == 0) return false;
  writer->PadTo4();
  const std::uint32_t sid_at = writer->At();
  writer->Copy(record + sid_offset, sid_length);
  const std::uint32_t strings_at = writer->At();
  std::uint32_t next_string = string_offset;
  for (std::uint16_t i = 0; i < string_count; ++i) {
    next_string = ConvertString(record, next_string, body_end, writer);
    if (next_string == 0) return false;
  }
  const std::uint32_t data_at = writer->At();
  writer->Copy(record + data_offset, data_length);
  writer->PadTo4();
  const std::uint32_t total = writer->At() + 4;
  for (int i = 0; i < 4; ++i) writer->Put(0);  // the length once more, stored below
  writer->Store(kRecordLength, total);
  writer->Store(kRecordStringOffset, strings_at);
  writer->Store(kRecordSidOffset, sid_at);
  writer->Store(kRecordDataOffset, data_at);
  writer->Store(total - 4, total);
  return true;
}

}  // namespace

DWORD EvtReader::Open() {
  size_ = bytes_->Size();
  count_ = 0;
  if (size_ < kHeaderSize + kEofRecordSize) return ERROR_EVENTLOG_FILE_CORRUPT;
  const unsigned char* head = bytes_->At(0, kHeaderSize);
  if (head == nullptr || Load32(head + kHeaderLeadingSize) != kHeaderSize ||
      Load32(head + kHeaderSignature) != kSignature || Load32(head + kHeaderEndHeaderSize) != kHeaderSize ||
      Load32(head + kHeaderMajorVersion) != 1) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t start = Load32(head + kHeaderStartOffset);
  const std::uint32_t end = Load32(head + kHeaderEndOffset);
  if (start < kHeaderSize || start >= size_ || end < kHeaderSize || end >= size_) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }

  // The end-of-file record is rewritten with every record, so its numbers
  // hold even when the header was not brought up to date.
  const unsigned char* eof = Bytes(end, kEofRecordSize);
  if (eof == nullptr || Load32(eof) != kEofRecordSize || Load32(eof + kEofRecordSize - 4) != kEofRecordSize) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (Load32(eof + kEofFirstMarker + 4 * i) != kEofMarkers[i]) return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t current = Load32(eof + kEofCurrentRecord);
  const std::uint32_t oldest = Load32(eof + kEofOldestRecord);
  // An empty log has no oldest record; the newest may be 0xFFFFFFFF, and
  // the next one then has number 0.
  if (start == end || oldest == 0 || current == oldest) return ERROR_SUCCESS;

  // The newest record ends where the end-of-file record begins.
  std::uint32_t newest_length = 0;
  if (!Word(Back(end, 4), &newest_length) || newest_length > Ring() || !RecordAt(start, oldest, &oldest_) ||
      !RecordAt(Back(end, newest_length), current - 1, &newest_)) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  count_ = current - oldest;
  last_ = newest_;
  return ERROR_SUCCESS;
}

std::uint32_t EvtReader::Ring() const { return size_ - kHeaderSize; }

std::uint32_t EvtReader::Forward(std::uint32_t offset, std::uint32_t distance) const {
  const std::uint64_t at = static_cast<std::uint64_t>(offset) + distance;
  return static_cast<std::uint32_t>(at < size_ ? at : at - Ring());
}

std::uint32_t EvtReader::Back(std::uint32_t offset, std::uint32_t distance) const {
  return offset - kHeaderSize >= distance ? offset - distance : offset + (Ring() - distance);
}

const unsigned char* EvtReader::Bytes(std::uint32_t offset, std::uint32_t count) {
  if (count <= size_ - offset) return bytes_->At(offset, count);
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

bool EvtReader::Word(std::uint32_t offset, std::uint32_t* value) {
  const unsigned char* bytes = Bytes(offset, 4);
  if (bytes == nullptr) return false;
  *value = Load32(bytes);
  return true;
}

bool EvtReader::RecordAt(std::uint32_t offset, std::uint32_t number, Position* position) {
  std::uint32_t length = 0;
  if (!Word(offset, &length) || length < kRecordHeaderSize + 4 || length % 4 != 0 || length > Ring()) {
    return false;
  }
  const unsigned char* record = Bytes(offset, length);
  if (record == nullptr || Load32(record + kRecordLength) != length ||
      Load32(record + kRecordReserved) != kSignature || Load32(record + kRecordNumber) != number ||
      Load32(record + length - 4) != length) {
    return false;
  }
  *position = {number, offset, length};
  return true;
}

bool EvtReader::Next(const Position& from, Position* next) {
  return RecordAt(Forward(from.offset, from.length), from.number + 1, next);
}

bool EvtReader::Previous(const Position& from, Position* previous) {
  std::uint32_t length = 0;
  if (!Word(Back(from.offset, 4), &length) || length > Ring()) return false;
  return RecordAt(Back(from.offset, length), from.number - 1, previous);
}

bool EvtReader::Locate(std::uint32_t number, Position* position) {
  // Positions in the log, counted from its oldest record.
  const std::uint32_t target = number - oldest_.number;
  const auto distance = [&](const Position& p) {
    const std::uint32_t at = p.number - oldest_.number;
    return at < target ? target - at : at - target;
  };
  Position from = last_;
  if (distance(oldest_) < distance(from)) from = oldest_;
  if (distance(newest_) < distance(from)) from = newest_;
  while (from.number != number) {
    const bool stepped = from.number - oldest_.number < target ? Next(from, &from) : Previous(from, &from);
    if (!stepped) return false;
  }
  last_ = *position = from;
  return true;
}

DWORD EvtReader::AppendAnsi(std::uint32_t number, std::vector<unsigned char>* out) {
  Position position;
  if (!Holds(number) || !Locate(number, &position)) return ERROR_EVENTLOG_FILE_CORRUPT;
  // Fetched once more, as the record's bytes may have been read again since
  // it was found: what is converted must still be the record.
  const unsigned char* record = Bytes(position.offset, position.length);
  if (record == nullptr || Load32(record + kRecordLength) != position.length ||
      Load32(record + kRecordNumber) != number || Load32(record + position.length - 4) != position.length) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  AnsiWriter writer{out, out->size()};
  if (!ConvertRecord(record, position.length, &writer)) {
    out->resize(writer.start);
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  return ERROR_SUCCESS;
}
