// The one header the programs include for the Windows API. On Windows the
// system's own header is found instead; on other hosts these stand-ins
// declare the few parts of the API that the programs call.
#ifndef UPTIME_PLATFORM_WINDOWS_H
#define UPTIME_PLATFORM_WINDOWS_H

#include "win32_types.h"
#include "win32_errors.h"
#include "win32_base.h"
#include "win32_nls.h"
#include "win32_console.h"
#include "win32_eventlog.h"

#endif
