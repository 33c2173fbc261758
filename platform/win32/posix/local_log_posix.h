// The "System" log of this computer, made from what the kernel reports.
#ifndef UPTIME_PLATFORM_POSIX_LOCAL_LOG_H
#define UPTIME_PLATFORM_POSIX_LOCAL_LOG_H

#include <string>
#include <vector>

#include <windows.h>

// True when the name stands for this computer: empty, its host name,
// "localhost", "127.0.0.1" or "::1".
bool IsThisComputer(const std::string& name);

// Builds the log image with the records that the platform writes at
// start-up, dated at the kernel's boot time. Returns ERROR_SUCCESS or the
// error that kept the boot time from being read.
DWORD BuildLocalSystemLog(std::vector<unsigned char>* image);

#endif
