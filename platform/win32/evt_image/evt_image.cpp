/*
 * Builds Windows event log files (.evt) in memory. EncodeRecord turns one record into bytes, and
 * BuildImage joins the records, adds the end-of-file record and lays both out in the ring of bytes
 * after the file header. WrappedLayout computes a layout in which the records run past the end of
 * the file and go on behind the header, and PadToReadSize sizes a record's data for a wanted
 * length.
 */
#include "evt_image.h"

#include "evt_format.h"
#include "text_primitives.h"

namespace evt {
namespace {

void Append32(std::vector<unsigned char>& out, std::uint32_t value) {
  unsigned char bytes[4];
  Store32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void AppendUtf16(std::vector<unsigned char>& out, const std::string& utf8) {
  const std::u16string units = text::Utf8ToUtf16(utf8);
  const std::size_t at = out.size();
  out.resize(at + 2 * units.size() + 2);  // with the terminating NUL
  for (std::size_t i = 0; i < units.size(); ++i) Store16(&out[at + 2 * i], units[i]);
}

void PadTo4(std::vector<unsigned char>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// The size stands at both ends, as the length does in an ordinary record.
std::vector<unsigned char> EncodeEofRecord(std::uint32_t begin, std::uint32_t end,
                                           std::uint32_t current, std::uint32_t oldest) {
  std::vector<unsigned char> eof;
  Append32(eof, kEofRecordSize);
  for (std::uint32_t marker : kEofMarkers) Append32(eof, marker);
  for (std::uint32_t value : {begin, end, current, oldest, kEofRecordSize}) Append32(eof, value);
  return eof;
}

}  // namespace

// The header is reserved as zeros and filled in last, because the offsets and the length are known
// only once the variable parts have been appended.
std::vector<unsigned char> EncodeRecord(const RecordFields& record) {
  std::vector<unsigned char> out(kRecordHeaderSize, 0);
  AppendUtf16(out, record.source);
  AppendUtf16(out, record.computer);
  PadTo4(out);
  const auto strings_offset = static_cast<std::uint32_t>(out.size());
  for (const std::string& text : record.strings) AppendUtf16(out, text);
  const auto data_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), record.data.begin(), record.data.end());
  PadTo4(out);
  while (out.size() + 4 < record.min_length) out.push_back(0);
  // min_length need not be a multiple of four: with 150 the loop stops at 146 bytes, this pads to
  // 148, and the length becomes 152.
  PadTo4(out);
  const auto length = static_cast<std::uint32_t>(out.size() + 4);
  Append32(out, length);

  // Taken after the last append, since growing the vector could move its storage.
  unsigned char* head = out.data();
  Store32(head + kRecordLength, length);
  Store32(head + kRecordReserved, kSignature);
  Store32(head + kRecordNumber, record.number);
  Store32(head + kRecordTimeGenerated, record.time_generated);
  Store32(head + kRecordTimeWritten, record.time_written);
  Store32(head + kRecordEventId, record.event_id);
  Store16(head + kRecordEventType, record.event_type);
  Store16(head + kRecordNumStrings, static_cast<std::uint16_t>(record.strings.size()));
  Store16(head + kRecordCategory, record.category);
  Store32(head + kRecordStringOffset, strings_offset);
  // No SID is written; its length is zero and its offset is where the strings begin.
  Store32(head + kRecordSidLength, 0);
  Store32(head + kRecordSidOffset, strings_offset);
  Store32(head + kRecordDataLength, static_cast<std::uint32_t>(record.data.size()));
  Store32(head + kRecordDataOffset, data_offset);
  return out;
}

// Returns an empty vector if the records and the end-of-file record do not fit. The records must
// be in ascending order of number, since the oldest and next numbers come from the first and last.
std::vector<unsigned char> BuildImage(const std::vector<RecordFields>& records,
                                      const ImageLayout& layout) {
  std::vector<unsigned char> body;
  for (const RecordFields& record : records) {
    const std::vector<unsigned char> encoded = EncodeRecord(record);
    body.insert(body.end(), encoded.begin(), encoded.end());
  }
  const std::uint32_t oldest = records.empty() ? 0 : records.front().number;
  const std::uint32_t current = records.empty() ? 1 : records.back().number + 1;

  // A file_size of zero asks for a file just large enough for its contents.
  const bool ring = layout.file_size != 0;
  const std::uint32_t file_size =
      ring ? layout.file_size
           : kHeaderSize + static_cast<std::uint32_t>(body.size()) + kEofRecordSize;
  const std::uint32_t ring_size = file_size - kHeaderSize;
  // The first test also rejects sizes for which the subtraction above would have wrapped around.
  if (file_size < kHeaderSize + kEofRecordSize || body.size() + kEofRecordSize > ring_size)
    return {};
  const std::uint32_t start =
      ring && layout.first_record_offset >= kHeaderSize && layout.first_record_offset < file_size
          ? layout.first_record_offset
          : kHeaderSize;
  // Maps a distance from the first record to a file offset, skipping the header on each wrap. With
  // a ring of 100 bytes and a start 90 bytes into it, distance 15 lands 5 bytes after the header.
  const auto ring_offset = [&](std::uint64_t distance) {
    return static_cast<std::uint32_t>(kHeaderSize + (start - kHeaderSize + distance) % ring_size);
  };
  const std::uint32_t end = ring_offset(body.size());
  const std::vector<unsigned char> eof = EncodeEofRecord(start, end, current, oldest);

  std::vector<unsigned char> image(file_size, 0);
  // Copied byte by byte, because a record may be split at the end of the file.
  for (std::size_t i = 0; i < body.size(); ++i) image[ring_offset(i)] = body[i];
  for (std::size_t i = 0; i < eof.size(); ++i) image[ring_offset(body.size() + i)] = eof[i];

  unsigned char* head = image.data();
  Store32(head + kHeaderLeadingSize, kHeaderSize);
  Store32(head + kHeaderSignature, kSignature);
  Store32(head + kHeaderMajorVersion, 1);
  Store32(head + kHeaderMinorVersion, 1);
  Store32(head + kHeaderStartOffset, start);
  Store32(head + kHeaderEndOffset, end);
  Store32(head + kHeaderCurrentRecord, current);
  Store32(head + kHeaderOldestRecord, oldest);
  Store32(head + kHeaderMaxSize, file_size);
  // The records always leave room for the end-of-file record, so end falls below start only when
  // they have passed the end of the file.
  Store32(head + kHeaderFlags, layout.flags | (end < start ? kFlagWrapped : 0));
  Store32(head + kHeaderRetention, 0);
  Store32(head + kHeaderEndHeaderSize, kHeaderSize);
  return image;
}

// Here the two names count one byte for each byte of UTF-8, unlike the two-byte units EncodeRecord
// writes. If header and names take 72 bytes and size is 100, the data gets 24 and the closing
// length 4. Strings are not counted, and on failure the record is left unchanged.
bool PadToReadSize(std::uint32_t size, RecordFields* record) {
  const std::uint32_t names = RoundUp4(static_cast<std::uint32_t>(
      kRecordHeaderSize + record->source.size() + 1 + record->computer.size() + 1));
  if (size % 4 != 0 || size < names + 4) return false;
  record->data.assign(size - names - 4, 0xA5);
  return true;
}

ImageLayout WrappedLayout(const std::vector<RecordFields>& records) {
  std::uint32_t body = 0;
  for (const RecordFields& record : records) {
    body += static_cast<std::uint32_t>(EncodeRecord(record).size());
  }
  constexpr std::uint32_t kWastedSpace = 64;
  ImageLayout layout;
  // The extra space ends up between the end-of-file record and the first record.
  layout.file_size = kHeaderSize + body + kEofRecordSize + kWastedSpace;
  // Half of the records' bytes lie before the end of the file, the rest
  // after the header; the cut falls inside a record unless it happens to
  // land on a boundary.
  layout.first_record_offset = kHeaderSize + kWastedSpace + kEofRecordSize + body / 2 + 2;
  // With the 2 added above, this rounds to a multiple of four: a sum of 202 becomes 204, while 200
  // stays 200.
  layout.first_record_offset &= ~3u;
  return layout;
}

}  // namespace evt
