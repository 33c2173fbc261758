/*
 * Passes the tool's output straight to the C runtime's stdout.
 */
#include "console.h"

#include <cstdarg>
#include <cstdio>

// The runtime library set the console up before the entry.
ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

// The stream's error flag stays set, so a write that failed earlier counts even when this flush
// succeeds.
bool ConsoleOutput::Flush() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

void ConsoleWrite(const char* text) { std::fputs(text, stdout); }

void ConsoleWriteBytes(const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stdout); }

void ConsolePrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
}
