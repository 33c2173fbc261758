// What the read call needs of a log, whatever its format: which record
// numbers it holds, and each record in the layout of the ANSI read call.
#ifndef UPTIME_PLATFORM_LOGS_RECORD_SOURCE_H
#define UPTIME_PLATFORM_LOGS_RECORD_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

class RecordSource {
 public:
  virtual ~RecordSource() = default;

  // Record numbers are 32-bit and run on past 0xFFFFFFFF to 0; the log
  // holds the `Count()` numbers from the oldest on.
  std::uint32_t OldestNumber() const { return oldest_number_; }
  std::uint32_t Count() const { return number_count_; }
  bool Holds(std::uint32_t number) const { return number - OldestNumber() < Count(); }
  std::uint32_t NewestNumber() const { return OldestNumber() + Count() - 1; }

  // Writes record `number`, which the log holds, in the ANSI layout into
  // *out from offset `at` on, making out larger when it needs more room
  // (its size is room, not content), and sets *length to the record's
  // size. Returns ERROR_SUCCESS or ERROR_EVENTLOG_FILE_CORRUPT (or, for a
  // log read over the network, the error its connection failed with).
  virtual DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                          std::uint32_t* length) = 0;

 protected:
  // Set by the format's reader once it has opened the log.
  std::uint32_t oldest_number_ = 0;
  std::uint32_t number_count_ = 0;
};

#endif
