// The "System" log of another computer, read from its event log service
// over the network, record by record number.
#ifndef UPTIME_PLATFORM_POSIX_REMOTE_LOG_H
#define UPTIME_PLATFORM_POSIX_REMOTE_LOG_H

#include <memory>
#include <string>

#include <windows.h>

#include "record_source.h"

// Opens the computer's "System" log. Returns ERROR_SUCCESS or the error
// that connecting or opening failed with (RPC_S_SERVER_UNAVAILABLE for a
// name that is no computer's).
DWORD OpenRemoteLog(const std::string& computer, std::unique_ptr<RecordSource>* log);

#endif
