// Reads a log in the XML event log format (.evtx) by record number and
// hands records out in the layout of the ANSI read call. The chunks are
// read in the ring's order, from the oldest to the newest, as the Event
// Viewer reads them, whether the log has wrapped or its header is stale;
// one chunk is held at a time, checked whole against its checksums and its
// records' numbers before any record of it is handed out. A chunk or a
// record that fails a check makes the read that reaches it fail as a
// corrupt file.
#ifndef UPTIME_PLATFORM_LOGS_EVTX_READER_H
#define UPTIME_PLATFORM_LOGS_EVTX_READER_H

#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

#include "binxml.h"
#include "evtx_record.h"
#include "log_bytes.h"
#include "record_source.h"

class EvtxReader : public RecordSource {
 public:
  explicit EvtxReader(std::unique_ptr<LogBytes> bytes) : bytes_(std::move(bytes)) {}

  // Checks the file header, finds the ring of chunks in use and checks its
  // oldest chunk's header and its newest chunk whole. Returns ERROR_SUCCESS
  // or ERROR_EVENTLOG_FILE_CORRUPT.
  DWORD Open();

  DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                  std::uint32_t* length) override;

 private:
  struct ChunkHead {
    std::uint64_t first = 0;  // record numbers
    std::uint64_t last = 0;
  };

  // The chunk `position` places after the oldest in the ring.
  std::uint32_t Offset(std::uint32_t position) const;
  // The header of the chunk at the ring's position, checked; false when
  // damaged. *signed_chunk tells whether it looked like a chunk at all.
  bool HeadAt(std::uint32_t position, ChunkHead* head, bool* signed_chunk = nullptr);
  // Makes the chunk at the position the one held, checked whole.
  bool Load(std::uint32_t position);
  // Makes the chunk that holds record `number` the one held.
  bool Locate(std::uint32_t number);
  bool Scan(std::uint32_t low, std::uint32_t high, std::uint32_t number);

  std::unique_ptr<LogBytes> bytes_;
  std::uint32_t ring_size_ = 0;  // chunks the ring goes round
  std::uint32_t oldest_index_ = 0;  // the oldest chunk's index in the file
  std::uint32_t chunks_ = 0;  // chunks in use, from the oldest on

  // The chunk held: its bytes, where it lies in the ring, its numbers and
  // where each of its records starts.
  bool held_ = false;
  std::uint32_t position_ = 0;
  ChunkHead head_;
  std::vector<unsigned char> chunk_;
  std::vector<std::uint32_t> records_;
  evtx::ChunkEvents events_;
  evtx::EventFields event_;
};

#endif
