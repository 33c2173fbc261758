// What the read call needs of a log, whatever its file format: the range of
// its record numbers, and one record at a time in the ANSI layout.
#ifndef UPTIME_PLATFORM_POSIX_RECORD_SOURCE_H
#define UPTIME_PLATFORM_POSIX_RECORD_SOURCE_H

#include <cstdint>

#include <windows.h>

class RecordSource {
 public:
  virtual ~RecordSource() = default;

  virtual std::uint32_t OldestNumber() const = 0;
  virtual std::uint32_t NewestNumber() const = 0;
  virtual bool Holds(std::uint32_t number) const = 0;

  // Writes record `number` (which the log must hold) into out in the ANSI
  // layout, never past capacity; out holds the record only when it fits.
  // Sets *length to the size the record needs there. Returns ERROR_SUCCESS,
  // ERROR_INSUFFICIENT_BUFFER or ERROR_EVENTLOG_FILE_CORRUPT.
  virtual DWORD ReadAnsi(std::uint32_t number, unsigned char* out, std::uint32_t capacity,
                         std::uint32_t* length) = 0;
};

#endif
