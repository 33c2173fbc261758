// The event log interface over the logs this host can offer: its own
// "System" log, the saved logs of other computers, .evt and .evtx, and
// else the other computer's own log over the network.
#include <memory>

#include <windows.h>

#include "event_log.h"
#include "evt_reader.h"
#include "local_log_posix.h"
#include "remote_log_posix.h"
#include "saved_logs.h"

namespace {

DWORD OpenLocalLog(std::unique_ptr<RecordSource>* log) {
  std::vector<unsigned char> image;
  const DWORD error = BuildLocalSystemLog(&image);
  if (error != ERROR_SUCCESS) return error;
  auto reader = std::make_unique<EvtReader>(std::make_unique<MemoryBytes>(std::move(image)));
  const DWORD opened = reader->Open();
  if (opened == ERROR_SUCCESS) *log = std::move(reader);
  return opened;
}

DWORD OpenSystemLog(const std::string& computer, std::unique_ptr<RecordSource>* log) {
  if (IsThisComputer(computer, HostName())) return OpenLocalLog(log);
  // A computer that was upgraded keeps its later boots in the newer format.
  const std::string path = FindSavedLog(computer, {".evtx", ".evt"});
  if (path.empty()) return OpenRemoteLog(computer, log);
  return OpenLogFile(path, log);
}

}  // namespace

extern "C" HANDLE WINAPI OpenEventLogA(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
  return OpenLog(lpUNCServerName, lpSourceName, OpenSystemLog);
}

extern "C" BOOL WINAPI ReadEventLogA(HANDLE hEventLog, DWORD dwReadFlags, DWORD dwRecordOffset,
                                     LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                     DWORD* pnBytesRead, DWORD* pnMinNumberOfBytesNeeded) {
  return ReadLog(hEventLog, dwReadFlags, dwRecordOffset, lpBuffer, nNumberOfBytesToRead,
                 pnBytesRead, pnMinNumberOfBytesNeeded);
}

extern "C" BOOL WINAPI CloseEventLog(HANDLE hEventLog) { return CloseLog(hEventLog); }
