// The "System" log of this computer, made from what the kernel reports.
#ifndef UPTIME_PLATFORM_POSIX_LOCAL_LOG_H
#define UPTIME_PLATFORM_POSIX_LOCAL_LOG_H

#include <string>
#include <vector>

#include <windows.h>

// This computer's name as the kernel reports it; empty when it cannot.
std::string HostName();

// Builds the log image with the records that the platform writes at
// start-up, dated at the kernel's boot time. Returns ERROR_SUCCESS or the
// error that kept the boot time from being read.
DWORD BuildLocalSystemLog(std::vector<unsigned char>* image);

#endif
