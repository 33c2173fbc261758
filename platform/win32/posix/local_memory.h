// The local heap that system-allocated texts come from.
#ifndef UPTIME_PLATFORM_POSIX_LOCAL_MEMORY_H
#define UPTIME_PLATFORM_POSIX_LOCAL_MEMORY_H

#include <cstddef>

#include <windows.h>

// Returns NULL and sets ERROR_NOT_ENOUGH_MEMORY on failure.
HLOCAL LocalAllocBytes(std::size_t size);

#endif
