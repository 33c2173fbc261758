// Where the logs of other computers come from: files saved from them, in a
// folder named by EVENTLOG_DIR.
#ifndef UPTIME_PLATFORM_LOGS_SAVED_LOGS_H
#define UPTIME_PLATFORM_LOGS_SAVED_LOGS_H

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "record_source.h"

// True when the computer, named as ComputerOf (event_log.h) gives it, is
// this one: no name, host_name (this computer's own, in any case),
// "localhost", "127.0.0.1" or "::1". Its log is the host's own, never a
// saved one.
bool IsThisComputer(const std::string& computer, const std::string& host_name);

// True for a name that a computer can have: letters, digits, '-', '_' and
// '.', not starting with a dot. Only such a name may become a file name.
bool IsPlainComputerName(const std::string& name);

// Of the names in a folder, `wanted` itself, or else one that differs from
// it only in the case of ASCII letters (the first in byte order, so that the
// folder's order does not matter); empty when there is none.
std::string MatchFileName(const std::vector<std::string>& names, const std::string& wanted);

// The path of the computer's saved log in $EVENTLOG_DIR: COMPUTER with the
// first of the extensions that an entry has, that exact name if it is
// there (even in a folder that cannot be listed), else matched in the
// folder's list as MatchFileName does; empty when there is none, no
// folder, or the name is not plain.
std::string FindSavedLog(const std::string& computer,
                         std::initializer_list<const char*> extensions);

// True when the path ends in the extension, in any case.
bool HasExtension(const std::string& path, const std::string& extension);

// Opens the saved log at path in the .evt format. Returns ERROR_SUCCESS;
// ERROR_EVENTLOG_FILE_CORRUPT for anything but a regular file in that
// format; or the file's error.
DWORD OpenEvtLog(const std::string& path, std::unique_ptr<RecordSource>* log);

// Opens the saved log at path in the XML format (.evtx), as OpenEvtLog.
DWORD OpenEvtxLog(const std::string& path, std::unique_ptr<RecordSource>* log);

// Opens the saved log at path in the format its extension names: .evtx,
// else .evt. As OpenEvtLog.
DWORD OpenLogFile(const std::string& path, std::unique_ptr<RecordSource>* log);

#endif
