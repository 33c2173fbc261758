// The event log interface over the logs this host can offer: its own
// "System" log, and the saved logs of other computers.
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include "evt_file.h"
#include "evtx_log_posix.h"
#include "converted_records.h"
#include "local_log_posix.h"
#include "saved_logs.h"

namespace {

// The largest read the platform accepts.
constexpr DWORD kMaxReadSize = 0x7FFFF;

struct EventLog {
  void* mapping = MAP_FAILED;
  std::size_t mapping_size = 0;
  std::vector<unsigned char> built;
  evt::LogReader reader;
  std::unique_ptr<evtx::LogReader> xml_reader;  // for a saved .evtx log
  RecordSource* source = &reader;
  bool positioned = false;
  DWORD next_record = 0;  // where a sequential read goes on
  evt::ConvertedRecords converted;

  ~EventLog() {
    if (mapping != MAP_FAILED) munmap(mapping, mapping_size);
  }
};

std::vector<EventLog*> g_open_logs;

EventLog* FindOpenLog(HANDLE handle) {
  auto it = std::find(g_open_logs.begin(), g_open_logs.end(), static_cast<EventLog*>(handle));
  return it == g_open_logs.end() ? nullptr : *it;
}

DWORD ErrorForErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_FILE_NOT_FOUND;
  }
}

DWORD MapFile(const std::string& path, EventLog* log) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorForErrno(errno);
  struct stat info {};
  DWORD error = ERROR_SUCCESS;
  if (fstat(fd, &info) != 0) {
    error = ErrorForErrno(errno);
  } else if (!S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > 0xFFFFFFFF) {
    error = ERROR_EVENTLOG_FILE_CORRUPT;
  } else {
    log->mapping_size = static_cast<std::size_t>(info.st_size);
    log->mapping = mmap(nullptr, log->mapping_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (log->mapping == MAP_FAILED) error = ErrorForErrno(errno);
  }
  close(fd);
  return error;
}

// Opens a saved .evtx log: a regular file, never waited for.
DWORD OpenXmlLog(const std::string& path, EventLog* log) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorForErrno(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const DWORD error = S_ISREG(info.st_mode) ? ErrorForErrno(errno) : ERROR_EVENTLOG_FILE_CORRUPT;
    close(fd);
    return error;
  }
  log->xml_reader.reset(new (std::nothrow) evtx::LogReader);
  if (log->xml_reader == nullptr) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  log->source = log->xml_reader.get();
  return log->xml_reader->Open(fd, static_cast<std::uint64_t>(info.st_size));
}

// Fills log with the image for the computer; returns the error otherwise.
DWORD LoadLog(const std::string& computer, EventLog* log) {
  if (IsThisComputer(computer)) {
    const DWORD error = BuildLocalSystemLog(&log->built);
    if (error != ERROR_SUCCESS) return error;
    return log->reader.Open(log->built.data(), log->built.size());
  }
  const std::string path = FindSavedLog(computer);
  if (path.empty()) return RPC_S_SERVER_UNAVAILABLE;
  if (IsXmlLogPath(path)) return OpenXmlLog(path, log);
  const DWORD error = MapFile(path, log);
  if (error != ERROR_SUCCESS) return error;
  return log->reader.Open(static_cast<const unsigned char*>(log->mapping), log->mapping_size);
}

// Fills out with whole records, as many as fit, from `number` on. Returns
// ERROR_SUCCESS with the next record's number in *number, or the error of
// the first record (with the size it needs in *needed).
DWORD FillRecords(EventLog* log, bool backwards, DWORD* number, unsigned char* out, DWORD capacity,
                  DWORD* used, DWORD* needed) {
  evt::ConvertedRecords& held = log->converted;
  held.StartAt(*number, backwards);
  // Convert until a record no longer fits: that one is the next read's.
  while (held.Size() < capacity && log->source->Holds(held.NextNumber())) {
    std::uint32_t room = capacity;
    std::uint32_t length = 0;
    DWORD result = log->source->ReadAnsi(held.NextNumber(), held.Room(room), room, &length);
    if (result == ERROR_INSUFFICIENT_BUFFER) {
      room = length;
      result = log->source->ReadAnsi(held.NextNumber(), held.Room(room), room, &length);
    }
    if (result != ERROR_SUCCESS) {
      if (held.Count() != 0) break;  // the records so far are delivered; the next read meets the fault
      return result;
    }
    held.Add(length);
  }
  const std::uint32_t count = held.CopyOut(out, capacity, used);
  if (count == 0) {
    *needed = held.FirstSize();
    return ERROR_INSUFFICIENT_BUFFER;
  }
  *number = backwards ? *number - count : *number + count;
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" HANDLE WINAPI OpenEventLogA(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
  if (lpSourceName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only the "System" log is kept here.
  if (strcasecmp(lpSourceName, "System") != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::string computer = lpUNCServerName != nullptr ? lpUNCServerName : "";
  if (computer.compare(0, 2, "\\\\") == 0) computer.erase(0, 2);

  auto* log = new (std::nothrow) EventLog;
  if (log == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const DWORD error = LoadLog(computer, log);
  if (error != ERROR_SUCCESS) {
    delete log;
    SetLastError(error);
    return nullptr;
  }
  g_open_logs.push_back(log);
  return log;
}

extern "C" BOOL WINAPI ReadEventLogA(HANDLE hEventLog, DWORD dwReadFlags, DWORD dwRecordOffset,
                                     LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                     DWORD* pnBytesRead, DWORD* pnMinNumberOfBytesNeeded) {
  EventLog* log = FindOpenLog(hEventLog);
  if (log == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD how = dwReadFlags & (EVENTLOG_SEQUENTIAL_READ | EVENTLOG_SEEK_READ);
  const DWORD direction = dwReadFlags & (EVENTLOG_FORWARDS_READ | EVENTLOG_BACKWARDS_READ);
  if (lpBuffer == nullptr || pnBytesRead == nullptr || pnMinNumberOfBytesNeeded == nullptr ||
      nNumberOfBytesToRead > kMaxReadSize || how == 0 ||
      how == (EVENTLOG_SEQUENTIAL_READ | EVENTLOG_SEEK_READ) || direction == 0 ||
      direction == (EVENTLOG_FORWARDS_READ | EVENTLOG_BACKWARDS_READ)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pnBytesRead = 0;
  *pnMinNumberOfBytesNeeded = 0;

  const bool backwards = direction == EVENTLOG_BACKWARDS_READ;
  DWORD number = dwRecordOffset;
  if (how == EVENTLOG_SEQUENTIAL_READ) {
    number = log->positioned ? log->next_record
                             : (backwards ? log->source->NewestNumber() : log->source->OldestNumber());
  }
  if (!log->source->Holds(number)) {
    SetLastError(ERROR_HANDLE_EOF);
    return FALSE;
  }

  DWORD used = 0;
  const DWORD result = FillRecords(log, backwards, &number, static_cast<unsigned char*>(lpBuffer),
                                   nNumberOfBytesToRead, &used, pnMinNumberOfBytesNeeded);
  if (result != ERROR_SUCCESS) {
    SetLastError(result);
    return FALSE;
  }
  log->positioned = true;
  log->next_record = number;
  *pnBytesRead = used;
  return TRUE;
}

extern "C" BOOL WINAPI CloseEventLog(HANDLE hEventLog) {
  auto it = std::find(g_open_logs.begin(), g_open_logs.end(), static_cast<EventLog*>(hEventLog));
  if (it == g_open_logs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete *it;
  g_open_logs.erase(it);
  return TRUE;
}
