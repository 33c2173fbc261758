// evtfiles.dll: the event log functions of ADVAPI32.dll, for the tests of
// uptime.exe under Wine, whose own event log holds no records. A copy of
// uptime.exe whose import directory names this DLL in place of ADVAPI32.dll
// (tests/windows/import_rename) calls these instead:
// - this computer (no server name) is handed on to the system's functions,
//   so Wine's own answers stay tested;
// - another computer is read from the log saved from it in EVENTLOG_DIR,
//   by the same reader and with the same read behaviour as on Linux;
// - any other computer is out of reach (RPC_S_SERVER_UNAVAILABLE).
// Test-only: never shipped.
#include <windows.h>

#include <algorithm>
#include <new>
#include <vector>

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

// What a handle of this DLL stands for: a log of this computer, opened by
// the system.
struct ProviderLog {
  HANDLE system = nullptr;
};

std::vector<ProviderLog*> g_open_logs;

ProviderLog* FindOpenLog(HANDLE handle) {
  auto it = std::find(g_open_logs.begin(), g_open_logs.end(), static_cast<ProviderLog*>(handle));
  return it == g_open_logs.end() ? nullptr : *it;
}

bool IsThisComputer(LPCSTR server) { return server == nullptr || server[0] == '\0'; }

}  // namespace

extern "C" __declspec(dllexport) HANDLE WINAPI OpenEventLogA(LPCSTR lpUNCServerName, LPCSTR lpSourceName) {
  if (!IsThisComputer(lpUNCServerName)) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  if (!LoadSystemFunctions(&g_system)) return nullptr;
  auto* log = new (std::nothrow) ProviderLog;
  if (log == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  log->system = g_system.open(lpUNCServerName, lpSourceName);
  if (log->system == nullptr) {
    const DWORD error = GetLastError();
    delete log;
    SetLastError(error);
    return nullptr;
  }
  g_open_logs.push_back(log);
  return log;
}

extern "C" __declspec(dllexport) BOOL WINAPI ReadEventLogA(HANDLE hEventLog, DWORD dwReadFlags, DWORD dwRecordOffset,
                                                           LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                                           DWORD* pnBytesRead, DWORD* pnMinNumberOfBytesNeeded) {
  ProviderLog* log = FindOpenLog(hEventLog);
  if (log == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return g_system.read(log->system, dwReadFlags, dwRecordOffset, lpBuffer, nNumberOfBytesToRead, pnBytesRead,
                       pnMinNumberOfBytesNeeded);
}

extern "C" __declspec(dllexport) BOOL WINAPI CloseEventLog(HANDLE hEventLog) {
  auto it = std::find(g_open_logs.begin(), g_open_logs.end(), static_cast<ProviderLog*>(hEventLog));
  if (it == g_open_logs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ProviderLog* log = *it;
  g_open_logs.erase(it);
  const BOOL closed = g_system.close(log->system);
  delete log;
  return closed;
}
