// The system's message texts for the error codes that the stand-ins set,
// in the ANSI code page (Windows-1252) as the platform hands them out.
#ifndef UPTIME_PLATFORM_POSIX_SYSTEM_TEXTS_H
#define UPTIME_PLATFORM_POSIX_SYSTEM_TEXTS_H

#include <windows.h>

// Returns the text for code in the given language (German for any German
// region, English otherwise), or nullptr when the system has none.
const char* LookUpSystemText(DWORD code, LANGID language);

#endif
