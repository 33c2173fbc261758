// The event log file format of the NT family (.evt): a 48-byte header, the
// records in a ring that follows it, and an end-of-file record after the
// newest one. All numbers are little-endian 32-bit words unless noted.
#ifndef UPTIME_PLATFORM_LOGS_EVT_FORMAT_H
#define UPTIME_PLATFORM_LOGS_EVT_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "little_endian.h"

namespace evt {

constexpr std::uint32_t kSignature = 0x654C664C;  // "LfLe"
constexpr std::uint32_t kHeaderSize = 0x30;
constexpr std::uint32_t kEofRecordSize = 0x28;
constexpr std::uint32_t kEofMarkers[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
constexpr std::uint32_t kRecordHeaderSize = 56;
constexpr std::uint32_t kFlagDirty = 0x1;  // the header lags behind the records
constexpr std::uint32_t kFlagWrapped = 0x2;

// Header word positions.
constexpr std::size_t kHeaderLeadingSize = 0;  // the header's size, repeated in its last word
constexpr std::size_t kHeaderSignature = 4;
constexpr std::size_t kHeaderMajorVersion = 8;
constexpr std::size_t kHeaderMinorVersion = 12;
constexpr std::size_t kHeaderStartOffset = 16;
constexpr std::size_t kHeaderEndOffset = 20;
constexpr std::size_t kHeaderCurrentRecord = 24;
constexpr std::size_t kHeaderOldestRecord = 28;
constexpr std::size_t kHeaderMaxSize = 32;
constexpr std::size_t kHeaderFlags = 36;
constexpr std::size_t kHeaderRetention = 40;
constexpr std::size_t kHeaderEndHeaderSize = 44;

// End-of-file record word positions.
constexpr std::size_t kEofFirstMarker = 4;
constexpr std::size_t kEofStartOffset = 20;
constexpr std::size_t kEofEndOffset = 24;
constexpr std::size_t kEofCurrentRecord = 28;
constexpr std::size_t kEofOldestRecord = 32;

// Record header positions (the same in the file and in what a read hands out).
constexpr std::size_t kRecordLength = 0;
constexpr std::size_t kRecordReserved = 4;
constexpr std::size_t kRecordNumber = 8;
constexpr std::size_t kRecordTimeGenerated = 12;
constexpr std::size_t kRecordTimeWritten = 16;
constexpr std::size_t kRecordEventId = 20;
constexpr std::size_t kRecordEventType = 24;   // 16 bits
constexpr std::size_t kRecordNumStrings = 26;  // 16 bits
constexpr std::size_t kRecordCategory = 28;    // 16 bits
constexpr std::size_t kRecordStringOffset = 36;
constexpr std::size_t kRecordSidLength = 40;
constexpr std::size_t kRecordSidOffset = 44;
constexpr std::size_t kRecordDataLength = 48;
constexpr std::size_t kRecordDataOffset = 52;

using little_endian::Load16;
using little_endian::Load32;
using little_endian::Store16;
using little_endian::Store32;

constexpr std::uint32_t RoundUp4(std::uint32_t n) { return (n + 3u) & ~3u; }

}  // namespace evt

#endif
