// The event log calls over any RecordSource: the handles, and the read
// call's rules (sequential or seek, either direction, as many whole records
// as fit). The host names the source for a computer; the calls of the
// platform's interface pass straight through to these.
#ifndef UPTIME_PLATFORM_LOGS_EVENT_LOG_H
#define UPTIME_PLATFORM_LOGS_EVENT_LOG_H

#include <memory>
#include <string>

#include <windows.h>

#include "record_source.h"

// The "System" log of the computer, its name without the leading "\\"
// (empty for this computer). Returns ERROR_SUCCESS or the error that
// opening the log fails with. Each host defines it.
DWORD OpenSystemLog(const std::string& computer, std::unique_ptr<RecordSource>* log);

// As OpenEventLogA, ReadEventLogA and CloseEventLog.
HANDLE OpenLog(LPCSTR server_name, LPCSTR source_name);
BOOL ReadLog(HANDLE handle, DWORD flags, DWORD record_number, void* buffer, DWORD size,
             DWORD* bytes_read, DWORD* bytes_needed);
BOOL CloseLog(HANDLE handle);

#endif
