// Basic Windows data types with the platform's widths. DWORD is 32 bits
// here as on Windows, whatever the host's long is.
#ifndef UPTIME_PLATFORM_WIN32_TYPES_H
#define UPTIME_PLATFORM_WIN32_TYPES_H

#include <cstdarg>
#include <cstdint>

#define WINAPI
#define CONST const

typedef int BOOL;
typedef unsigned char BYTE;
typedef char CHAR;
typedef std::uint16_t WORD;
typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef DWORD* LPDWORD;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef void* HLOCAL;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#endif
