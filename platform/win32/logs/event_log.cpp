/*
 * Opens, reads and closes event logs for callers that hold an opaque handle. Opening enters a
 * LogHandle in g_open_logs, and its address is the handle that reading and closing look up there
 * first. A read settles on one record number, the caller's for a seek or the handle's own position
 * for a sequential read, and the handle's ConvertedRecords fills the buffer from there. Failures
 * go out as a null or FALSE result with the reason in SetLastError.
 */
#include "event_log.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "converted_records.h"
#include "memory_exhaustion.h"
#include "text_primitives.h"

namespace {

struct LogHandle {
  std::unique_ptr<RecordSource> records;
  bool positioned = false;
  DWORD next_record = 0;  // where a sequential read goes on
  ConvertedRecords converted;
};

std::vector<LogHandle*> g_open_logs;

LogHandle* FindOpenLog(HANDLE handle) {
  // The caller's handle is only compared here, so a value that matches no open log is never
  // dereferenced.
  for (LogHandle* log : g_open_logs) {
    if (log == handle) return log;
  }
  return nullptr;
}

// The read's flags name one way of reading (sequential or seek) and one
// direction; their other bits do not count.
constexpr DWORD kWaysAndDirections = EVENTLOG_SEQUENTIAL_READ | EVENTLOG_SEEK_READ |
                                     EVENTLOG_FORWARDS_READ | EVENTLOG_BACKWARDS_READ;
// A set held in one word: bit n is set when the flag combination n is allowed. Sequential and
// backwards give 1 | 8 = 9, and bit 9 is set; sequential, seek and forwards give 7, whose bit is
// clear, as is bit 0 for no flags.
constexpr std::uint32_t kOneWayAndOneDirection =
    1u << (EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ) |
    1u << (EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ) |
    1u << (EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ) |
    1u << (EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ);
static_assert(kWaysAndDirections < 32, "one bit of the set for each combination");

bool NamesOneWayAndOneDirection(DWORD flags) {
  return ((kOneWayAndOneDirection >> (flags & kWaysAndDirections)) & 1u) != 0;
}

HANDLE OpenSystemLog(LPCSTR server_name, LPCSTR source_name, SystemLogOpener open_system_log) {
  if (source_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only the "System" log is kept here.
  if (!text::EqualsIgnoringAsciiCase(source_name, "System")) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto log = std::make_unique<LogHandle>();
  const DWORD error = open_system_log(ComputerOf(server_name), &log->records);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  // Entered in the list before release, so that if the list cannot grow the unique_ptr still frees
  // the log.
  g_open_logs.push_back(log.get());
  return log.release();
}

BOOL ReadRecords(HANDLE handle, DWORD flags, DWORD record_number, void* buffer, DWORD size,
                 DWORD* bytes_read, DWORD* bytes_needed) {
  LogHandle* log = FindOpenLog(handle);
  if (log == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (buffer == nullptr || bytes_read == nullptr || bytes_needed == nullptr ||
      size > kMaxReadSize || !NamesOneWayAndOneDirection(flags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *bytes_read = 0;
  *bytes_needed = 0;

  const bool backwards = (flags & EVENTLOG_BACKWARDS_READ) != 0;
  const RecordSource& records = *log->records;
  DWORD number = record_number;
  if ((flags & EVENTLOG_SEQUENTIAL_READ) != 0) {
    number = log->positioned ? log->next_record
                             : (backwards ? records.NewestNumber() : records.OldestNumber());
  }
  // A sequential read that has passed the last record in its direction ends here, and so does a
  // seek to a number the log does not hold.
  if (!records.Holds(number)) {
    SetLastError(ERROR_HANDLE_EOF);
    return FALSE;
  }

  const FilledRecords filled =
      log->converted.Fill(*log->records, number, backwards, static_cast<unsigned char*>(buffer),
                          size, bytes_read, bytes_needed);
  if (filled.error != ERROR_SUCCESS) {
    SetLastError(filled.error);
    return FALSE;
  }
  // Only a successful read moves the position, so a caller told its buffer is too small can retry
  // for the same record. A seek moves it too: three records read backwards from 100 leave 97 for
  // the next sequential read.
  log->positioned = true;
  log->next_record = backwards ? number - filled.count : number + filled.count;
  return TRUE;
}

}  // namespace

std::string ComputerOf(LPCSTR server_name) {
  std::string computer = server_name != nullptr ? server_name : "";
  // The caller's "\\", and the one of a name given as \\NAME (uptime /s
  // \\NAME passes \\\\NAME): both forms name the same computer.
  for (int pair = 0; pair < 2 && computer.compare(0, 2, "\\\\") == 0; ++pair) computer.erase(0, 2);
  return computer;
}

HANDLE OpenLog(LPCSTR server_name, LPCSTR source_name, SystemLogOpener open_system_log) {
  return FailingWhenMemoryRunsOut<HANDLE>(
      nullptr, [&] { return OpenSystemLog(server_name, source_name, open_system_log); });
}

BOOL ReadLog(HANDLE handle, DWORD flags, DWORD record_number, void* buffer, DWORD size,
             DWORD* bytes_read, DWORD* bytes_needed) {
  return FailingWhenMemoryRunsOut<BOOL>(FALSE, [&] {
    return ReadRecords(handle, flags, record_number, buffer, size, bytes_read, bytes_needed);
  });
}

BOOL CloseLog(HANDLE handle) {
  auto it = std::find(g_open_logs.begin(), g_open_logs.end(), static_cast<LogHandle*>(handle));
  if (it == g_open_logs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleted before the erase, which invalidates the iterator.
  delete *it;
  g_open_logs.erase(it);
  return TRUE;
}
