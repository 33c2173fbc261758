// Why a saved log is taken as damaged, and where. Every check of the
// readers (.evt and .evtx) that finds damage makes its verdict there, a
// short reason and the file offset, and hands it up unchanged to the
// reader's Refuse, which makes ERROR_EVENTLOG_FILE_CORRUPT of it and
// writes it to standard error when EVENTLOG_TRACE is set to anything but
// empty or "0", the path's control bytes escaped. Standard output never
// sees it: its bytes stay those of the platform.
#ifndef UPTIME_PLATFORM_LOGS_LOG_DAMAGE_H
#define UPTIME_PLATFORM_LOGS_LOG_DAMAGE_H

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

#include "log_bytes.h"
#include "record_source.h"

// A check's verdict: sound, or damage found for a reason at a file offset.
// True when damaged, so that `if (Damage d = Check()) return d;` hands it on.
struct [[nodiscard]] Damage {
  const char* reason = nullptr;  // a literal; none when sound
  std::uint64_t offset = 0;
  explicit operator bool() const { return reason != nullptr; }
};

// The verdict of a check that found nothing wrong.
constexpr Damage kSound{};

// The verdict of a check that finds damage, made where it finds it.
constexpr Damage Damaged(const char* reason, std::uint64_t offset) { return {reason, offset}; }

// Returns ERROR_EVENTLOG_FILE_CORRUPT for `damage` in the file at `path`,
// traced.
DWORD RefuseFile(const std::string& path, Damage damage);

// What both readers of a saved log share: its bytes, and how a verdict of
// damage becomes the read call's error.
class SavedLogReader : public RecordSource {
 protected:
  explicit SavedLogReader(std::unique_ptr<LogBytes> bytes) : bytes_(std::move(bytes)) {}

  // Returns ERROR_EVENTLOG_FILE_CORRUPT for `damage`, traced once: a read
  // that converts records ahead meets the same damage again on the next
  // read, which then hands the error out.
  DWORD Refuse(Damage damage);

  std::unique_ptr<LogBytes> bytes_;

 private:
  Damage told_;
};

#endif
