// Consoles: the code page in which a console shows the programs' bytes.
#ifndef UPTIME_PLATFORM_WIN32_CONSOLE_H
#define UPTIME_PLATFORM_WIN32_CONSOLE_H

#include "win32_types.h"

extern "C" {

// The console here is the terminal: CP_UTF8 when the locale's character
// set is UTF-8, else the OEM code page (850) the programs write in.
UINT WINAPI GetConsoleOutputCP(void);

}  // extern "C"

#endif
