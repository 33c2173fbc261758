// The event log interface: opening a log, reading its records, closing it.
#ifndef UPTIME_PLATFORM_WIN32_EVENTLOG_H
#define UPTIME_PLATFORM_WIN32_EVENTLOG_H

#include "win32_types.h"

#define EVENTLOG_SEQUENTIAL_READ 0x0001
#define EVENTLOG_SEEK_READ 0x0002
#define EVENTLOG_FORWARDS_READ 0x0004
#define EVENTLOG_BACKWARDS_READ 0x0008

#define EVENTLOG_SUCCESS 0x0000
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
#define EVENTLOG_AUDIT_SUCCESS 0x0008
#define EVENTLOG_AUDIT_FAILURE 0x0010

// The fixed 56-byte head of every record that ReadEventLogA delivers; the
// source name follows it directly, NUL-terminated.
typedef struct _EVENTLOGRECORD {
  DWORD Length;
  DWORD Reserved;
  DWORD RecordNumber;
  DWORD TimeGenerated;
  DWORD TimeWritten;
  DWORD EventID;
  WORD EventType;
  WORD NumStrings;
  WORD EventCategory;
  WORD ReservedFlags;
  DWORD ClosingRecordNumber;
  DWORD StringOffset;
  DWORD UserSidLength;
  DWORD UserSidOffset;
  DWORD DataLength;
  DWORD DataOffset;
} EVENTLOGRECORD, *PEVENTLOGRECORD;

extern "C" {

// Returns NULL and sets the last error when the log cannot be opened.
HANDLE WINAPI OpenEventLogA(LPCSTR lpUNCServerName, LPCSTR lpSourceName);

// Fills lpBuffer with as many whole records as fit; fails with
// ERROR_INSUFFICIENT_BUFFER (and the size in *pnMinNumberOfBytesNeeded) when
// not even the first fits, with ERROR_HANDLE_EOF past the end of the log.
BOOL WINAPI ReadEventLogA(HANDLE hEventLog, DWORD dwReadFlags, DWORD dwRecordOffset,
                          LPVOID lpBuffer, DWORD nNumberOfBytesToRead, DWORD* pnBytesRead,
                          DWORD* pnMinNumberOfBytesNeeded);

BOOL WINAPI CloseEventLog(HANDLE hEventLog);

}  // extern "C"

#endif
