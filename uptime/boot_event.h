// The search of a computer's "System" log for its newest boot record.
#ifndef UPTIME_BOOT_EVENT_H
#define UPTIME_BOOT_EVENT_H

#include <windows.h>

#include "resources.h"

// What the search holds from opening the log until the up time has been
// printed. Members release in reverse order: the buffer, then the log.
struct BootSearch {
  EventLogHandle log;
  HeapBuffer record_buffer;
};

constexpr DWORD kRecordBufferSize = 1024;

// Finds the newest boot record of the computer (empty name: this one) and
// yields its TimeGenerated. Returns false after printing why.
bool FindBootEvent(const char* server_name, BootSearch* search, DWORD* boot_time);

#endif
