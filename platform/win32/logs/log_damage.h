// Why a saved log is taken as damaged, and where. Every check of the
// readers (.evt and .evtx) that finds damage notes a short reason and the
// file offset here, and every ERROR_EVENTLOG_FILE_CORRUPT they return is
// made by CorruptVerdict, which writes the note to standard error when
// EVENTLOG_TRACE is set to anything but empty or "0", the path's control
// bytes escaped. Standard output never sees it: its bytes stay those of
// the platform.
#ifndef UPTIME_PLATFORM_LOGS_LOG_DAMAGE_H
#define UPTIME_PLATFORM_LOGS_LOG_DAMAGE_H

#include <cstdint>
#include <string>

#include <windows.h>

// Notes damage found at a file offset, replacing what was noted before;
// returns false so that a check can end with it. `reason` is a literal.
bool NoteDamage(const char* reason, std::uint64_t offset);

// Forgets the note: a verdict then tells only what was found since.
void ForgetDamage();

// The verdict on the log at `path`: the note, or `reason` at `offset` when
// nothing was noted since ForgetDamage. Returns ERROR_EVENTLOG_FILE_CORRUPT.
DWORD CorruptVerdict(const std::string& path, const char* reason, std::uint64_t offset);

#endif
