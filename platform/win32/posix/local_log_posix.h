// The "System" log of this computer, made from what the kernel reports.
#ifndef UPTIME_PLATFORM_POSIX_LOCAL_LOG_H
#define UPTIME_PLATFORM_POSIX_LOCAL_LOG_H

#include <vector>

#include <windows.h>

// Builds the log image with the records that the platform writes at
// start-up, dated at the kernel's boot time. Returns ERROR_SUCCESS or the
// error that kept the boot time from being read.
DWORD BuildLocalSystemLog(std::vector<unsigned char>* image);

#endif
