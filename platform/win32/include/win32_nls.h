// National language support: language identifiers and code pages.
#ifndef UPTIME_PLATFORM_WIN32_NLS_H
#define UPTIME_PLATFORM_WIN32_NLS_H

#include "win32_types.h"

typedef WORD LANGID;

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)

#define CP_UTF8 65001

extern "C" {

LANGID WINAPI GetUserDefaultLangID(void);

}  // extern "C"

#endif
