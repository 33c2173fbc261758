// evtfiles.dll: the event log functions of ADVAPI32.dll, for the tests of
// uptime.exe under Wine, whose own event log holds no records. A copy of
// uptime.exe whose import directory names this DLL in place of ADVAPI32.dll
// (tests/windows/import_rename) calls these instead:
// - this computer (as the Linux build tells it: no name, its own name,
//   "localhost", "127.0.0.1", "::1") is handed on to the system's
//   functions without a name, so Wine's own answers stay tested;
// - another computer is read from NAME.evtx or NAME.evt in EVENTLOG_DIR by
//   the readers, the names rule and the read call of the Linux build
//   (platform/win32/logs, compiled for Windows);
// - any other computer is out of reach (RPC_S_SERVER_UNAVAILABLE).
// Wine keeps its clock out of libfaketime's reach. For tests that need a
// known span, EVTFILES_OPENED_AT=SECONDS moves the times of every saved
// record handed out by the moment the log was opened less SECONDS, as if
// the log had been opened at that time. Test-only: never shipped.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "event_log.h"
#include "evt_format.h"
#include "saved_logs.h"

namespace {

using OpenFunction = HANDLE(WINAPI*)(LPCSTR, LPCSTR);
using ReadFunction = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, LPVOID, DWORD, DWORD*, DWORD*);
using CloseFunction = BOOL(WINAPI*)(HANDLE);

// The system's functions, looked up at the first open of this computer's
// log; the library stays loaded with the process.
struct SystemFunctions {
  OpenFunction open = nullptr;
  ReadFunction read = nullptr;
  CloseFunction close = nullptr;
};

template <typename Function>
Function Lookup(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Returns false (with the error set) when the system's functions are not there.
bool LoadSystemFunctions(SystemFunctions* functions) {
  if (functions->open != nullptr) return true;
  HMODULE library = LoadLibraryA("advapi32.dll");
  if (library == nullptr) return false;
  functions->open = Lookup<OpenFunction>(library, "OpenEventLogA");
  functions->read = Lookup<ReadFunction>(library, "ReadEventLogA");
  functions->close = Lookup<CloseFunction>(library, "CloseEventLog");
  return functions->open != nullptr && functions->read != nullptr && functions->close != nullptr;
}

SystemFunctions g_system;
std::vector<HANDLE> g_system_logs;  // handles of the system's, handed out as they are

// The saved logs whose record times are moved, and by how much.
struct MovedTimes {
  HANDLE log;
  DWORD by;
};
std::vector<MovedTimes> g_moved;

// This computer's name as the system reports it; empty when it cannot.
std::string ThisComputersName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return {};
  return name;
}

template <typename Item, typename Match>
bool Remove(std::vector<Item>* items, Match match) {
  auto it = std::find_if(items->begin(), items->end(), match);
  if (it == items->end()) return false;
  items->erase(it);
  return true;
}

// Moves TimeGenerated and TimeWritten of each whole record in the buffer.
void MoveRecordTimes(unsigned char* records, DWORD size, DWORD by) {
  for (DWORD at = 0; size - at >= evt::kRecordHeaderSize;) {
    unsigned char* record = records + at;
    const DWORD length = evt::Load32(record + evt::kRecordLength);
    if (length < evt::kRecordHeaderSize || length > size - at) break;
    for (std::size_t time : {evt::kRecordTimeGenerated, evt::kRecordTimeWritten}) {
      evt::Store32(record + time, evt::Load32(record + time) + by);
    }
    at += length;
  }
}

// The saved log of another computer, COMPUTER.evtx or COMPUTER.evt in
// EVENTLOG_DIR.
DWORD OpenSavedLog(const std::string& computer, std::unique_ptr<RecordSource>* log) {
  const std::string path = FindSavedLog(computer, {".evtx", ".evt"});
  if (path.empty()) return RPC_S_SERVER_UNAVAILABLE;
  return OpenLogFile(path, log);
}

}  // namespace

extern "C" __declspec(dllexport) HANDLE WINAPI
    OpenEventLogA(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
  if (IsThisComputer(ComputerOf(lpUNCServerName), ThisComputersName())) {
    if (!LoadSystemFunctions(&g_system)) return nullptr;
    HANDLE log = g_system.open(nullptr, lpSourceName);
    if (log != nullptr) g_system_logs.push_back(log);
    return log;
  }
  HANDLE log = OpenLog(lpUNCServerName, lpSourceName, OpenSavedLog);
  const char* opened_at = std::getenv("EVTFILES_OPENED_AT");
  if (log != nullptr && opened_at != nullptr && opened_at[0] != '\0') {
    const auto now = static_cast<DWORD>(std::time(nullptr));
    g_moved.push_back({log, now - static_cast<DWORD>(std::strtoul(opened_at, nullptr, 10))});
  }
  return log;
}

extern "C" __declspec(dllexport) BOOL WINAPI
    ReadEventLogA(HANDLE hEventLog, DWORD dwReadFlags, DWORD dwRecordOffset, LPVOID lpBuffer,
                  DWORD nNumberOfBytesToRead, DWORD* pnBytesRead, DWORD* pnMinNumberOfBytesNeeded) {
  if (std::find(g_system_logs.begin(), g_system_logs.end(), hEventLog) != g_system_logs.end()) {
    return g_system.read(hEventLog, dwReadFlags, dwRecordOffset, lpBuffer, nNumberOfBytesToRead,
                         pnBytesRead, pnMinNumberOfBytesNeeded);
  }
  if (!ReadLog(hEventLog, dwReadFlags, dwRecordOffset, lpBuffer, nNumberOfBytesToRead, pnBytesRead,
               pnMinNumberOfBytesNeeded)) {
    return FALSE;
  }
  for (const MovedTimes& moved : g_moved) {
    if (moved.log == hEventLog)
      MoveRecordTimes(static_cast<unsigned char*>(lpBuffer), *pnBytesRead, moved.by);
  }
  return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI CloseEventLog(HANDLE hEventLog) {
  if (Remove(&g_system_logs, [hEventLog](HANDLE log) { return log == hEventLog; })) {
    return g_system.close(hEventLog);
  }
  Remove(&g_moved, [hEventLog](const MovedTimes& moved) { return moved.log == hEventLog; });
  return CloseLog(hEventLog);
}
