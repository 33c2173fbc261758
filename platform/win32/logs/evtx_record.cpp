#include "evtx_record.h"

#include "evt_format.h"
#include "utf.h"

namespace evtx {
namespace {

void PutAnsi(const std::u16string& text, std::vector<unsigned char>* out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == 0) break;  // the record's strings end at their first NUL
    // A surrogate pair is one character, and one '?' in the code page.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
    out->push_back(Utf16UnitToAnsi(unit));
  }
  out->push_back(0);
}

void PadTo4(std::vector<unsigned char>* out) {
  while (out->size() % 4 != 0) out->push_back(0);
}

std::uint32_t Size(const std::vector<unsigned char>& bytes) { return static_cast<std::uint32_t>(bytes.size()); }

}  // namespace

void WriteAnsiRecord(const EventFields& event, std::vector<unsigned char>* record) {
  std::vector<unsigned char>& out = *record;
  out.assign(evt::kRecordHeaderSize, 0);
  evt::Store32(&out[evt::kRecordReserved], evt::kSignature);
  evt::Store32(&out[evt::kRecordNumber], event.number);
  evt::Store32(&out[evt::kRecordTimeGenerated], event.time_generated);
  evt::Store32(&out[evt::kRecordTimeWritten], event.time_written);
  evt::Store32(&out[evt::kRecordEventId], event.event_id);
  evt::Store16(&out[evt::kRecordEventType], event.event_type);
  evt::Store16(&out[evt::kRecordCategory], event.category);
  PutAnsi(event.source, &out);
  PutAnsi(event.computer, &out);
  PadTo4(&out);

  evt::Store32(&out[evt::kRecordSidLength], Size(event.sid));
  evt::Store32(&out[evt::kRecordSidOffset], Size(out));
  out.insert(out.end(), event.sid.begin(), event.sid.end());

  // A record carries at most 0xFFFF strings; the rest are dropped.
  const std::size_t strings = event.strings.size() < 0xFFFF ? event.strings.size() : 0xFFFF;
  evt::Store16(&out[evt::kRecordNumStrings], static_cast<std::uint16_t>(strings));
  evt::Store32(&out[evt::kRecordStringOffset], Size(out));
  for (std::size_t i = 0; i < strings; ++i) PutAnsi(event.strings[i], &out);

  evt::Store32(&out[evt::kRecordDataLength], Size(event.data));
  evt::Store32(&out[evt::kRecordDataOffset], Size(out));
  out.insert(out.end(), event.data.begin(), event.data.end());
  PadTo4(&out);

  const std::uint32_t length = Size(out) + 4;
  out.resize(length);
  evt::Store32(&out[evt::kRecordLength], length);
  evt::Store32(&out[length - 4], length);
}

}  // namespace evtx
