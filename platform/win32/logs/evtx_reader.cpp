#include "evtx_reader.h"

#include <algorithm>
#include <cstring>

#include "evtx_format.h"
#include "evtx_values.h"
#include "log_damage.h"

using namespace evtx;

namespace {

// The file header flag of a log written without checksums: every checksum
// field is 0 and none is checked.
constexpr std::uint32_t kFileFlagNoChecksums = 0x4;

// The slot headers read in one go: few enough to keep the open's memory
// small, many enough that the calls cost little.
constexpr std::uint32_t kSlotsAtOnce = 256;

std::uint32_t SlotOffset(std::uint32_t slot) { return kFileHeaderSize + slot * kChunkSize; }

bool IsChunk(const unsigned char* chunk) { return std::memcmp(chunk, "ElfChnk", 8) == 0; }

// A chunk header's checks: its signature and checksum, and numbers and
// offsets that fit a chunk.
Damage CheckHead(const unsigned char* chunk, bool checksums, std::uint32_t offset,
                 std::uint64_t* first, std::uint64_t* last) {
  if (!IsChunk(chunk)) return Damaged("chunk header: no chunk signature", offset);
  const std::uint32_t free_space = Load32(chunk + kChunkFreeSpace);
  const std::uint32_t last_record = Load32(chunk + kChunkLastRecord);
  *first = Load64(chunk + kChunkFirstId);
  *last = Load64(chunk + kChunkLastId);
  if (checksums && Load32(chunk + kChunkChecksum) != Crc32(chunk + kChunkChecksum + 4,
                                                           kChunkHeaderSize - kChunkChecksum - 4,
                                                           Crc32(chunk, kChunkChecksummed))) {
    return Damaged("chunk header: checksum does not match", offset + kChunkChecksum);
  }
  if (Load32(chunk + kChunkHeaderLength) != 128)
    return Damaged("chunk header: size is not 128", offset + kChunkHeaderLength);
  if (free_space < kChunkHeaderSize + kRecordMinSize || free_space > kChunkSize) {
    return Damaged("chunk header: free space offset outside the chunk", offset + kChunkFreeSpace);
  }
  if (last_record < kChunkHeaderSize || last_record >= free_space) {
    return Damaged("chunk header: last record offset outside its records",
                   offset + kChunkLastRecord);
  }
  // Record numbers start at 1.
  if (*first == 0 || *first > *last || *last - *first >= kMaxRecordsPerChunk) {
    return Damaged("chunk header: record numbers that no chunk holds", offset + kChunkFirstId);
  }
  return kSound;
}

// A chunk as Windows makes it before its first record: first record 1,
// last record none, its records ending where they begin.
bool IsEmptyChunk(const unsigned char* chunk, bool checksums) {
  return IsChunk(chunk) && Load64(chunk + kChunkLastId) == ~std::uint64_t{0} &&
         Load32(chunk + kChunkFreeSpace) == kChunkHeaderSize &&
         Load32(chunk + kChunkHeaderLength) == 128 &&
         (!checksums || Load32(chunk + kChunkChecksum) ==
                            Crc32(chunk + kChunkChecksum + 4, kChunkHeaderSize - kChunkChecksum - 4,
                                  Crc32(chunk, kChunkChecksummed)));
}

bool AllZero(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// What a slot's 512 header bytes say it is: a chunk of records, an empty
// chunk, a header of zeros (an unused slot, unless the rest of it is not),
// or anything else, a damaged chunk, *why.
enum class Slot { kChunk, kEmpty, kZeroHead, kDamaged };

Slot ClassifySlot(const unsigned char* head, bool checksums, std::uint32_t offset,
                  std::uint64_t* first, std::uint64_t* last, Damage* why) {
  *why = CheckHead(head, checksums, offset, first, last);
  if (!*why) return Slot::kChunk;
  if (IsEmptyChunk(head, checksums)) return Slot::kEmpty;
  return AllZero(head, kChunkHeaderSize) ? Slot::kZeroHead : Slot::kDamaged;
}

}  // namespace

DWORD EvtxReader::Open() {
  const std::uint32_t size = bytes_->Size();
  if (size < kFileHeaderSize + kChunkSize)
    return Refuse(Damaged("file too short for a header and a chunk", size));
  const unsigned char* head = bytes_->At(0, kFileChecksum + 4);
  if (head == nullptr) return Refuse(Damaged("file header unreadable", 0));
  if (std::memcmp(head, "ElfFile", 8) != 0)
    return Refuse(Damaged("file header: no file signature", 0));
  checksums_ = (Load32(head + kFileFlags) & kFileFlagNoChecksums) == 0;
  if (checksums_ && Load32(head + kFileChecksum) != Crc32(head, kFileChecksummed)) {
    return Refuse(Damaged("file header: checksum does not match", kFileChecksum));
  }
  if (Load32(head + kFileHeaderLength) != 128)
    return Refuse(Damaged("file header: size is not 128", kFileHeaderLength));
  if (Load16(head + kFileMajorVersion) != 3)
    return Refuse(Damaged("file header: major version is not 3", kFileMajorVersion));
  if (Load16(head + kFileBlockSize) != kFileHeaderSize) {
    return Refuse(Damaged("file header: block size is not 4096", kFileBlockSize));
  }
  // The header's chunk indexes are not trusted for the order (a dirty or
  // copied log's are stale), but a file cut short of them is damaged, and
  // the chunk it names as current was written.
  const std::uint32_t in_file = (size - kFileHeaderSize) / kChunkSize;
  const std::uint64_t oldest_slot = Load64(head + kFileFirstChunk);
  const std::uint64_t current_slot = Load64(head + kFileLastChunk);
  if (oldest_slot >= in_file || current_slot >= in_file) {
    return Refuse(Damaged("file header names a chunk past the file's end", kFileFirstChunk));
  }

  // Every slot's header: 512 bytes of each 64 KiB, many read at once.
  chunks_.clear();
  chunks_.reserve(in_file);
  std::vector<DamagedSlot> damaged;
  std::vector<std::uint32_t> zero_heads;
  // Zeroed: a memory checker does not see the kernel write it.
  std::vector<unsigned char> heads(std::size_t{std::min(in_file, kSlotsAtOnce)} * kChunkHeaderSize);
  for (std::uint32_t group = 0; group < in_file; group += kSlotsAtOnce) {
    const std::uint32_t count = std::min(in_file - group, kSlotsAtOnce);
    const auto read = static_cast<std::uint32_t>(
        bytes_->CopyPieces(SlotOffset(group), kChunkSize, count, kChunkHeaderSize, heads.data()));
    for (std::uint32_t i = 0; i < read; ++i) {
      const std::uint32_t slot = group + i;
      Chunk chunk;
      chunk.slot = slot;
      Damage why;
      switch (ClassifySlot(heads.data() + std::size_t{i} * kChunkHeaderSize, checksums_,
                           SlotOffset(slot), &chunk.first, &chunk.last, &why)) {
        case Slot::kChunk:
          if (chunk.last > 0xFFFFFFFF)
            return Refuse(
                Damaged("record numbers past 4294967295", SlotOffset(slot) + kChunkLastId));
          chunks_.push_back(chunk);
          break;
        case Slot::kEmpty:
          break;
        case Slot::kZeroHead:
          zero_heads.push_back(slot);
          break;
        case Slot::kDamaged:
          damaged.push_back({slot, why});
          break;
      }
    }
    if (read < count) return Refuse(Damaged("chunk header unreadable", SlotOffset(group + read)));
  }
  bytes_->EndPieces();
  // A log that never wrapped has its chunks in the order of their numbers
  // already, a wrapped one is that order turned once; anything else sorts.
  const auto by_number = [](const Chunk& a, const Chunk& b) {
    return a.first != b.first ? a.first < b.first : a.slot < b.slot;
  };
  const auto turn = std::is_sorted_until(chunks_.begin(), chunks_.end(), by_number);
  if (turn != chunks_.end() && std::is_sorted(turn, chunks_.end(), by_number) &&
      by_number(chunks_.back(), chunks_.front())) {
    std::rotate(chunks_.begin(), turn, chunks_.end());
  } else if (turn != chunks_.end()) {
    std::sort(chunks_.begin(), chunks_.end(), by_number);
  }
  // A record number is written once: two chunks that hold the same one
  // are damage, whichever of them is right.
  for (std::size_t i = 1; i < chunks_.size(); ++i) {
    if (chunks_[i].first <= chunks_[i - 1].last) {
      return Refuse(Damaged("two chunks hold the same record numbers",
                            SlotOffset(chunks_[i].slot) + kChunkFirstId));
    }
  }
  if (!chunks_.empty()) {
    if (Damage damage = Load(chunks_.size() - 1)) return Refuse(damage);
  }
  const DWORD error = SortOutSlots(in_file, current_slot, zero_heads, &damaged);
  if (error != ERROR_SUCCESS) return error;
  if (chunks_.empty()) return ERROR_SUCCESS;  // an empty log: its first read meets the end
  oldest_number_ = static_cast<std::uint32_t>(chunks_.front().first - (lost_below_ ? 1 : 0));
  number_count_ = static_cast<std::uint32_t>(chunks_.back().last - oldest_number_ + 1);
  return ERROR_SUCCESS;
}

bool EvtxReader::NewestHasRoom() const {
  std::uint32_t largest = 0;
  for (std::uint32_t at : records_)
    largest = std::max(largest, Load32(chunk_.data() + at + kRecordSize));
  return kChunkSize - Load32(chunk_.data() + kChunkFreeSpace) >= largest;
}

// The slots that hold no chunk of records, by one set of rules:
// - after the newest chunk, while it still has room, in a log that never
//   wrapped (its chunks stand in the slots in the order of their numbers),
//   no record was ever written: those slots are unused whatever their
//   bytes (a file made larger ahead of its log keeps what the disk held);
// - elsewhere a slot of zeros, or an empty chunk, is unused; a slot whose
//   header is zeros while the rest is not (a torn or zeroed sector) is a
//   damaged chunk, as is one whose header is no chunk's;
// - a damaged chunk where the newest records may lie (the slot the file
//   header names as current, the one after the newest chunk, any when no
//   chunk holds records) refuses the log; another one's records are lost.
// And two chunks never share a record number (checked at the open).
DWORD EvtxReader::SortOutSlots(std::uint32_t in_file, std::uint64_t current_slot,
                               const std::vector<std::uint32_t>& zero_heads,
                               std::vector<DamagedSlot>* damaged) {
  bool never_wrapped = true;
  for (std::size_t i = 1; i < chunks_.size(); ++i)
    never_wrapped &= chunks_[i].slot > chunks_[i - 1].slot;
  const bool tail_unused = !chunks_.empty() && never_wrapped && NewestHasRoom();
  const auto in_unused_tail = [&](std::uint32_t slot) {
    return tail_unused && slot > chunks_.back().slot && slot != current_slot;
  };
  std::vector<unsigned char> rest;
  for (std::uint32_t slot : zero_heads) {
    if (in_unused_tail(slot)) continue;
    rest.resize(kChunkSize - kChunkHeaderSize);
    const std::uint32_t offset = SlotOffset(slot) + kChunkHeaderSize;
    if (!bytes_->CopyTo(offset, kChunkSize - kChunkHeaderSize, rest.data()))
      return Refuse(Damaged("chunk cut short or unreadable", offset));
    if (!AllZero(rest.data(), rest.size()))
      damaged->push_back(
          {slot, Damaged("chunk header: zeros over a chunk's records", SlotOffset(slot))});
  }
  damaged->erase(std::remove_if(damaged->begin(), damaged->end(),
                                [&](const DamagedSlot& d) { return in_unused_tail(d.slot); }),
                 damaged->end());
  std::sort(damaged->begin(), damaged->end(),
            [](const DamagedSlot& a, const DamagedSlot& b) { return a.slot < b.slot; });

  const std::uint32_t after_newest = chunks_.empty() ? 0 : (chunks_.back().slot + 1) % in_file;
  for (const DamagedSlot& damaged_slot : *damaged) {
    const std::uint32_t slot = damaged_slot.slot;
    if (chunks_.empty() || slot == current_slot || slot == after_newest)
      return Refuse(damaged_slot.why);
  }
  // Another damaged slot held records older than the newest: they are lost,
  // below the oldest chunk's where no gap between chunks could be theirs.
  damaged_ = !damaged->empty();
  if (damaged_) damaged_slot_ = SlotOffset(damaged->front().slot);
  lost_below_ = damaged_ && chunks_.front().first > 1;
  return ERROR_SUCCESS;
}

Damage EvtxReader::Load(std::size_t index) {
  held_ = false;
  const Chunk& want = chunks_[index];
  const std::uint32_t offset = SlotOffset(want.slot);
  chunk_.resize(kChunkSize);
  if (!bytes_->CopyTo(offset, kChunkSize, chunk_.data()))
    return Damaged("chunk cut short or unreadable", offset);
  const unsigned char* chunk = chunk_.data();
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (Damage damage = CheckHead(chunk, checksums_, offset, &first, &last)) return damage;
  if (first != want.first || last != want.last) {
    return Damaged("chunk header: numbers changed since the log was opened",
                   offset + kChunkFirstId);
  }
  const std::uint32_t free_space = Load32(chunk + kChunkFreeSpace);
  if (checksums_ && Crc32(chunk + kChunkHeaderSize, free_space - kChunkHeaderSize) !=
                        Load32(chunk + kChunkRecordsChecksum)) {
    return Damaged("chunk records: checksum does not match", offset + kChunkRecordsChecksum);
  }
  // The records follow each other from the header on, numbered one by one.
  records_.clear();
  std::uint32_t at = kChunkHeaderSize;
  for (std::uint64_t number = first; number <= last; ++number) {
    if (free_space - at < kRecordMinSize)
      return Damaged("record header: past the chunk's records", offset + at);
    const unsigned char* record = chunk + at;
    const std::uint32_t size = Load32(record + kRecordSize);
    if (Load32(record) != kRecordSignature)
      return Damaged("record header: no record signature", offset + at);
    if (size < kRecordMinSize || size > free_space - at || Load32(record + size - 4) != size) {
      return Damaged("record header: size does not add up", offset + at + kRecordSize);
    }
    if (Load64(record + kRecordId) != number) {
      return Damaged("record header: number out of sequence", offset + at + kRecordId);
    }
    records_.push_back(at);
    at += size;
  }
  if (records_.back() != Load32(chunk + kChunkLastRecord)) {
    return Damaged("chunk header: last record offset is not the last record's",
                   offset + kChunkLastRecord);
  }
  events_.StartChunk(chunk, free_space, offset);
  index_ = index;
  held_ = true;
  return kSound;
}

Damage EvtxReader::Locate(std::uint32_t number) {
  if (held_ && number >= chunks_[index_].first && number <= chunks_[index_].last) return kSound;
  // A walk goes on into the chunk next to the one held.
  std::size_t index = 0;
  if (held_ && index_ + 1 < chunks_.size() && chunks_[index_ + 1].first == number) {
    index = index_ + 1;
  } else if (held_ && index_ > 0 && chunks_[index_ - 1].last == number) {
    index = index_ - 1;
  } else {
    const auto found = std::lower_bound(chunks_.begin(), chunks_.end(), number,
                                        [](const Chunk& c, std::uint32_t n) { return c.last < n; });
    if (found == chunks_.end() || number < found->first) {
      // Lost records: a damaged chunk header's, where there is one.
      if (damaged_)
        return Damaged("chunk header damaged: the records it held are lost", damaged_slot_);
      return Damaged("records lost: no chunk holds the numbers below this chunk's",
                     SlotOffset(found == chunks_.end() ? chunks_.back().slot : found->slot));
    }
    index = static_cast<std::size_t>(found - chunks_.begin());
  }
  return Load(index);
}

DWORD EvtxReader::WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                            std::uint32_t* length) {
  if (!Holds(number)) return Refuse(Damaged("record not found", 0));
  if (Damage damage = Locate(number)) {
    held_ = false;
    return Refuse(damage);
  }
  const Chunk& chunk = chunks_[index_];
  const std::uint32_t begin = records_[static_cast<std::size_t>(number - chunk.first)];
  const unsigned char* record = chunk_.data() + begin;
  const std::uint32_t size = Load32(record + kRecordSize);
  event_.number = number;
  // The written time only says when the record was saved: an exported log
  // has the next record's creation time there, and 0 on the newest.
  event_.has_time_written =
      SecondsFromFiletime(Load64(record + kRecordWritten), &event_.time_written);
  if (Damage damage = events_.Read(begin + kRecordHeaderSize, begin + size - 4, &event_))
    return Refuse(damage);
  *length = WriteAnsiRecord(event_, out, at);
  return ERROR_SUCCESS;
}
