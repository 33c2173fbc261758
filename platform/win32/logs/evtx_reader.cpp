#include "evtx_reader.h"

#include <cstring>

#include "evtx_format.h"
#include "evtx_values.h"

using namespace evtx;

namespace {

// A chunk header's checks: its signature and checksum, and numbers and
// offsets that fit a chunk.
bool CheckHead(const unsigned char* chunk, std::uint64_t* first, std::uint64_t* last) {
  const std::uint32_t free_space = Load32(chunk + kChunkFreeSpace);
  const std::uint32_t last_record = Load32(chunk + kChunkLastRecord);
  *first = Load64(chunk + kChunkFirstId);
  *last = Load64(chunk + kChunkLastId);
  const std::uint32_t checksum =
      Crc32(chunk + kChunkChecksum + 4, kChunkHeaderSize - kChunkChecksum - 4, Crc32(chunk, kChunkChecksummed));
  return Load32(chunk + kChunkChecksum) == checksum && Load32(chunk + kChunkHeaderLength) == 128 &&
         free_space >= kChunkHeaderSize + kRecordMinSize && free_space <= kChunkSize &&
         last_record >= kChunkHeaderSize && last_record < free_space && *first <= *last &&
         *last - *first < kMaxRecordsPerChunk;
}

bool IsChunk(const unsigned char* chunk) { return std::memcmp(chunk, "ElfChnk", 8) == 0; }

}  // namespace

DWORD EvtxReader::Open() {
  const std::uint32_t size = bytes_->Size();
  if (size < kFileHeaderSize + kChunkSize) return ERROR_EVENTLOG_FILE_CORRUPT;
  const unsigned char* head = bytes_->At(0, kFileChecksum + 4);
  if (head == nullptr || std::memcmp(head, "ElfFile", 8) != 0 ||
      Load32(head + kFileChecksum) != Crc32(head, kFileChecksummed) || Load32(head + kFileHeaderLength) != 128 ||
      Load16(head + kFileMajorVersion) != 3 || Load16(head + kFileBlockSize) != kFileHeaderSize) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t in_file = (size - kFileHeaderSize) / kChunkSize;
  const std::uint64_t first = Load64(head + kFileFirstChunk);
  const std::uint64_t last = Load64(head + kFileLastChunk);
  const std::uint32_t count = Load16(head + kFileChunkCount);
  if (first >= in_file || last >= in_file) return ERROR_EVENTLOG_FILE_CORRUPT;
  oldest_index_ = static_cast<std::uint32_t>(first);
  if (first <= last) {
    ring_size_ = in_file;
    chunks_ = static_cast<std::uint32_t>(last - first + 1);
  } else {
    // Wrapped: from the oldest to the end of the ring, and on from its start.
    if (count <= first || count > in_file) return ERROR_EVENTLOG_FILE_CORRUPT;
    ring_size_ = count;
    chunks_ = static_cast<std::uint32_t>(count - first + last + 1);
  }

  // A log that was not closed may have filled chunks after the one its
  // header names as current: each that goes on from the one before is in
  // use, even where it overwrote the oldest.
  ChunkHead newest;
  if (!HeadAt(chunks_ - 1, &newest)) return ERROR_EVENTLOG_FILE_CORRUPT;
  for (std::uint32_t step = 0; step < ring_size_; ++step) {
    ChunkHead next;
    bool signed_chunk = false;
    const bool whole = HeadAt(chunks_ < ring_size_ ? chunks_ : 0, &next, &signed_chunk);
    if (!signed_chunk) break;
    if (!whole) return ERROR_EVENTLOG_FILE_CORRUPT;
    if (next.first != newest.last + 1) break;
    if (chunks_ < ring_size_) {
      ++chunks_;
    } else {
      oldest_index_ = (oldest_index_ + 1) % ring_size_;
    }
    newest = next;
  }

  ChunkHead oldest;
  if (!HeadAt(0, &oldest) || newest.last > 0xFFFFFFFF || oldest.first > newest.last ||
      newest.last - oldest.first >= static_cast<std::uint64_t>(chunks_) * kMaxRecordsPerChunk ||
      !Load(chunks_ - 1)) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  oldest_number_ = static_cast<std::uint32_t>(oldest.first);
  number_count_ = static_cast<std::uint32_t>(newest.last - oldest.first + 1);
  return ERROR_SUCCESS;
}

std::uint32_t EvtxReader::Offset(std::uint32_t position) const {
  return kFileHeaderSize + (oldest_index_ + position) % ring_size_ * kChunkSize;
}

bool EvtxReader::HeadAt(std::uint32_t position, ChunkHead* head, bool* signed_chunk) {
  const unsigned char* chunk = bytes_->At(Offset(position), kChunkHeaderSize);
  if (chunk == nullptr || !IsChunk(chunk)) return false;
  if (signed_chunk != nullptr) *signed_chunk = true;
  return CheckHead(chunk, &head->first, &head->last);
}

bool EvtxReader::Load(std::uint32_t position) {
  held_ = false;
  chunk_.resize(kChunkSize);
  if (!bytes_->CopyTo(Offset(position), kChunkSize, chunk_.data())) return false;
  const unsigned char* chunk = chunk_.data();
  if (!IsChunk(chunk) || !CheckHead(chunk, &head_.first, &head_.last)) return false;
  const std::uint32_t free_space = Load32(chunk + kChunkFreeSpace);
  if (Crc32(chunk + kChunkHeaderSize, free_space - kChunkHeaderSize) != Load32(chunk + kChunkRecordsChecksum)) {
    return false;
  }
  // The records follow each other from the header on, numbered one by one.
  records_.clear();
  std::uint32_t at = kChunkHeaderSize;
  for (std::uint64_t number = head_.first; number <= head_.last; ++number) {
    if (free_space - at < kRecordMinSize) return false;
    const unsigned char* record = chunk + at;
    const std::uint32_t size = Load32(record + kRecordSize);
    if (Load32(record) != kRecordSignature || size < kRecordMinSize || size > free_space - at ||
        Load32(record + size - 4) != size || Load64(record + kRecordId) != number) {
      return false;
    }
    records_.push_back(at);
    at += size;
  }
  if (records_.back() != Load32(chunk + kChunkLastRecord)) return false;
  events_.StartChunk(chunk, free_space);
  position_ = position;
  held_ = true;
  return true;
}

bool EvtxReader::Scan(std::uint32_t low, std::uint32_t high, std::uint32_t number) {
  // From either end towards the damage, which the record may lie beyond.
  ChunkHead head;
  for (std::uint32_t p = low; p <= high && HeadAt(p, &head); ++p) {
    if (number >= head.first && number <= head.last) return Load(p);
  }
  for (std::uint32_t p = high + 1; p-- > low && HeadAt(p, &head);) {
    if (number >= head.first && number <= head.last) return Load(p);
  }
  return false;
}

bool EvtxReader::Locate(std::uint32_t number) {
  if (held_ && number >= head_.first && number <= head_.last) return true;
  // A walk goes on into the chunk next to the one held, which must go on
  // from it.
  if (held_ && number == head_.last + 1 && position_ + 1 < chunks_) {
    return Load(position_ + 1) && head_.first == number;
  }
  if (held_ && number + 1 == head_.first && position_ > 0) return Load(position_ - 1) && head_.last == number;
  // Otherwise by halving the ring, whose numbers grow from chunk to chunk.
  std::uint32_t low = 0;
  std::uint32_t high = chunks_ - 1;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    ChunkHead head;
    if (!HeadAt(middle, &head)) return Scan(low, high, number);
    if (number < head.first) {
      if (middle == low) return false;
      high = middle - 1;
    } else if (number > head.last) {
      low = middle + 1;
    } else {
      low = high = middle;
    }
  }
  return Load(low) && number >= head_.first && number <= head_.last;
}

DWORD EvtxReader::WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                            std::uint32_t* length) {
  if (!Holds(number) || !Locate(number)) {
    held_ = false;
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  const std::uint32_t begin = records_[static_cast<std::size_t>(number - head_.first)];
  const unsigned char* record = chunk_.data() + begin;
  const std::uint32_t size = Load32(record + kRecordSize);
  event_.number = number;
  if (!SecondsFromFiletime(Load64(record + kRecordWritten), &event_.time_written) ||
      !events_.Read(begin + kRecordHeaderSize, begin + size - 4, &event_)) {
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  *length = WriteAnsiRecord(event_, out, at);
  return ERROR_SUCCESS;
}
