// The XML event log file format (.evtx, Windows Vista and later): a
// 4096-byte file header, then chunks of 64 KiB that the log fills in a
// ring. Each chunk holds a 512-byte header, its event records one after
// the other, and the BinXML names and templates those records share.
// Numbers are little-endian.
#ifndef UPTIME_PLATFORM_LOGS_EVTX_FORMAT_H
#define UPTIME_PLATFORM_LOGS_EVTX_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "little_endian.h"

namespace evtx {

constexpr std::uint32_t kFileHeaderSize = 4096;
constexpr std::uint32_t kChunkSize = 65536;
constexpr std::uint32_t kChunkHeaderSize = 512;

// File header positions.
constexpr std::size_t kFileFirstChunk = 8;     // 64 bits: the oldest chunk's index
constexpr std::size_t kFileLastChunk = 16;     // 64 bits: the current chunk's index
constexpr std::size_t kFileHeaderLength = 32;  // 128
constexpr std::size_t kFileMajorVersion = 38;  // 16 bits: 3
constexpr std::size_t kFileBlockSize = 40;     // 16 bits: 4096
constexpr std::size_t kFileChunkCount = 42;    // 16 bits
constexpr std::size_t kFileFlags = 120;        // 1: dirty, 2: full, 4: no checksums
constexpr std::size_t kFileChecksummed = 120;  // the checksum covers the bytes before
constexpr std::size_t kFileChecksum = 124;

// Chunk header positions.
constexpr std::size_t kChunkFirstId = 24;          // 64 bits: the first record's number
constexpr std::size_t kChunkLastId = 32;           // 64 bits: the last record's number
constexpr std::size_t kChunkHeaderLength = 40;     // 128
constexpr std::size_t kChunkLastRecord = 44;       // the last record's offset in the chunk
constexpr std::size_t kChunkFreeSpace = 48;        // where the records end
constexpr std::size_t kChunkRecordsChecksum = 52;  // of bytes [512, free space)
constexpr std::size_t kChunkChecksummed =
    120;  // the header checksum covers [0, 120) and [128, 512)
constexpr std::size_t kChunkChecksum = 124;

// Event record positions: a signature, the size (repeated in the last four
// bytes), the number and the time written; the event's BinXML follows.
constexpr std::uint32_t kRecordSignature = 0x00002A2A;
constexpr std::size_t kRecordSize = 4;
constexpr std::size_t kRecordId = 8;        // 64 bits
constexpr std::size_t kRecordWritten = 16;  // FILETIME
constexpr std::uint32_t kRecordHeaderSize = 24;
constexpr std::uint32_t kRecordMinSize = kRecordHeaderSize + 4;
constexpr std::uint32_t kMaxRecordsPerChunk = (kChunkSize - kChunkHeaderSize) / kRecordMinSize;

using little_endian::Load16;
using little_endian::Load32;
using little_endian::Load64;

// The CRC-32 of RFC 1952 over count bytes, going on from crc (0 to start).
std::uint32_t Crc32(const unsigned char* bytes, std::size_t count, std::uint32_t crc = 0);

}  // namespace evtx

#endif
