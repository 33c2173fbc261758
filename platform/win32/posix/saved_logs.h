// Where the logs of other computers come from on this host: files saved
// from them, in a folder named by EVENTLOG_DIR.
#ifndef UPTIME_PLATFORM_POSIX_SAVED_LOGS_H
#define UPTIME_PLATFORM_POSIX_SAVED_LOGS_H

#include <string>

// True for a name that a computer can have: letters, digits, '-', '_' and
// '.', not starting with a dot. Only such a name may become a file name.
bool IsPlainComputerName(const std::string& name);

// True when the name stands for this computer.
bool IsThisComputer(const std::string& name);

// The path of the log saved from the computer in $EVENTLOG_DIR: NAME.evtx
// before NAME.evt (a computer that was upgraded keeps its later boots in
// the newer format), each matched exactly before without regard to case;
// empty when there is no such file or no folder.
std::string FindSavedLog(const std::string& computer);

// True for the path of a log in the XML format (.evtx).
bool IsXmlLogPath(const std::string& path);

#endif
