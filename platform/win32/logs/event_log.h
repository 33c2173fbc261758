// The event log calls over any RecordSource: the handles, and the read
// call's rules (sequential or seek, either direction, as many whole records
// as fit). Whoever serves the platform's interface names the source for a
// computer when it opens a log; its calls pass straight through to these.
#ifndef UPTIME_PLATFORM_LOGS_EVENT_LOG_H
#define UPTIME_PLATFORM_LOGS_EVENT_LOG_H

#include <memory>
#include <string>

#include <windows.h>

#include "record_source.h"

// The largest read the platform's read call, and the event log service
// behind it, accept.
constexpr DWORD kMaxReadSize = 0x7FFFF;

// Opens the "System" log of the computer, named as ComputerOf gives it.
// Returns ERROR_SUCCESS or the error that opening the log fails with.
using SystemLogOpener = DWORD (*)(const std::string& computer, std::unique_ptr<RecordSource>* log);

// The computer that a server name of the event log calls names: the name
// without its leading "\\", and without a second one (\\\\NAME is NAME, as
// on the platform); empty for none (this computer). The one place that
// takes the prefix off.
std::string ComputerOf(LPCSTR server_name);

// As OpenEventLogA, ReadEventLogA and CloseEventLog; the System log's
// records come from open_system_log.
HANDLE OpenLog(LPCSTR server_name, LPCSTR source_name, SystemLogOpener open_system_log);
BOOL ReadLog(HANDLE handle, DWORD flags, DWORD record_number, void* buffer, DWORD size,
             DWORD* bytes_read, DWORD* bytes_needed);
BOOL CloseLog(HANDLE handle);

#endif
