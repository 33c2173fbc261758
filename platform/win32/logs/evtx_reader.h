// Reads a log in the XML event log format (.evtx) by record number and
// hands records out in the layout of the ANSI read call. Every chunk slot
// of the file is looked at, and the chunks in use are read in the order of
// their record numbers wherever they stand: wrapped, dirty, or with unused
// slots between them as a shadow copy leaves them. One chunk is held at a
// time, checked whole against its checksums (unless the file header says
// the log has none) and its records' numbers before any record of it is
// handed out. Numbers no chunk holds, below the newest, are lost records; a
// chunk or a record that fails a check, and a lost record, make the read
// that reaches them fail as a corrupt file. A log with no record (an
// empty chunk, or none) opens, and its first read meets the end.
#ifndef UPTIME_PLATFORM_LOGS_EVTX_READER_H
#define UPTIME_PLATFORM_LOGS_EVTX_READER_H

#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

#include "binxml.h"
#include "evtx_record.h"
#include "log_bytes.h"
#include "log_damage.h"

class EvtxReader : public SavedLogReader {
 public:
  explicit EvtxReader(std::unique_ptr<LogBytes> bytes,
                      evtx::Evaluation evaluation = evtx::Evaluation::kQuickWhereItCan)
      : SavedLogReader(std::move(bytes)), events_(evaluation) {}

  // Checks the file header and every chunk slot's header, and the newest
  // chunk whole. Returns ERROR_SUCCESS or ERROR_EVENTLOG_FILE_CORRUPT.
  DWORD Open();

  DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                  std::uint32_t* length) override;

 private:
  struct Chunk {
    std::uint64_t first = 0;  // record numbers
    std::uint64_t last = 0;
    std::uint32_t slot = 0;  // in the file
  };

  // A slot whose header is no chunk's, and why.
  struct DamagedSlot {
    std::uint32_t slot = 0;
    Damage why;
  };

  // Which slots without a chunk of records are unused and which are
  // damaged chunks, and whether the log can be read with them (the rules
  // are at the definition). The newest chunk is held.
  DWORD SortOutSlots(std::uint32_t in_file, std::uint64_t current_slot,
                     const std::vector<std::uint32_t>& zero_heads,
                     std::vector<DamagedSlot>* damaged);
  // Whether the newest chunk, held, has room left for a record as large
  // as its largest: a log that was not full there went on in it.
  bool NewestHasRoom() const;
  // Makes chunks_[index] the one held, checked whole.
  Damage Load(std::size_t index);
  // Makes the chunk that holds record `number` the one held.
  Damage Locate(std::uint32_t number);

  bool checksums_ = true;      // false when the file header says there are none
  std::vector<Chunk> chunks_;  // in use, in the order of their numbers
  // A slot in use whose header is damaged: where it lies, and the records
  // it may have held, taken as lost below the oldest chunk's.
  bool damaged_ = false;
  std::uint64_t damaged_slot_ = 0;  // the first such slot's offset
  bool lost_below_ = false;

  // The chunk held: its bytes, its index in chunks_ and where each of its
  // records starts.
  bool held_ = false;
  std::size_t index_ = 0;
  std::vector<unsigned char> chunk_;
  std::vector<std::uint32_t> records_;
  evtx::ChunkEvents events_;
  evtx::EventFields event_;
};

#endif
