// What the read call needs of a log, whatever its format: which record
// numbers it holds, and each record in the layout of the ANSI read call.
#ifndef UPTIME_PLATFORM_LOGS_RECORD_SOURCE_H
#define UPTIME_PLATFORM_LOGS_RECORD_SOURCE_H

#include <cstdint>
#include <vector>

#include <windows.h>

class RecordSource {
 public:
  virtual ~RecordSource() = default;

  // Record numbers are 32-bit and run on past 0xFFFFFFFF to 0; the log
  // holds the `Count()` numbers from the oldest on.
  virtual std::uint32_t OldestNumber() const = 0;
  virtual std::uint32_t Count() const = 0;

  bool Holds(std::uint32_t number) const { return number - OldestNumber() < Count(); }
  std::uint32_t NewestNumber() const { return OldestNumber() + Count() - 1; }

  // Appends record `number`, which the log holds, to out in the ANSI
  // layout. Returns ERROR_SUCCESS, or ERROR_EVENTLOG_FILE_CORRUPT with out
  // as it was.
  virtual DWORD AppendAnsi(std::uint32_t number, std::vector<unsigned char>* out) = 0;
};

#endif
