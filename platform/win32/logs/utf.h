// Text conversions between the log file's UTF-16 and the ANSI code page.
#ifndef UPTIME_PLATFORM_POSIX_UTF_H
#define UPTIME_PLATFORM_POSIX_UTF_H

#include <string>

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);

// One UTF-16 code unit as a Windows-1252 byte; '?' when the code page has
// no such character (surrogates included). U+0081, U+008D, U+008F, U+0090
// and U+009D are the bytes of their number, which the code page leaves
// unassigned.
unsigned char Utf16UnitToAnsi(char16_t unit);

#endif
