// Standard output as the platform's console takes the tool's bytes. The
// tool writes through these functions only; the entry makes the holder
// first and asks it at the end whether every byte arrived. On Windows they
// are the runtime library's standard output, which it set up before the
// entry (console_win32.cpp); elsewhere (console_posix.cpp) they write to
// file descriptor 1 themselves, so that they depend on no C library's
// stream internals: every byte is written or the run fails, and code page
// 850 is shown as its characters on a UTF-8 terminal.
#ifndef UPTIME_CONSOLE_H
#define UPTIME_CONSOLE_H

#include <cstddef>

void ConsoleWrite(const char* text);
void ConsoleWriteBytes(const char* bytes, std::size_t size);
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void ConsolePrintf(const char* format, ...);

class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Sends what is held; false when a byte written so far did not reach
  // standard output (a full disk, a closed output).
  bool Flush();
};

#endif
