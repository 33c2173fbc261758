// Standard output as the platform's console takes the tool's bytes, for
// as long as the holder lives: the entry makes it first and flushes
// standard output before it ends. On Windows the runtime library has set
// the console up before the entry, and the holder does nothing
// (console_win32.cpp); elsewhere (console_posix.cpp) it puts a stream in
// place of standard output that writes every byte or reports an error, and
// shows code page 850 on a UTF-8 terminal as its characters.
#ifndef UPTIME_CONSOLE_H
#define UPTIME_CONSOLE_H

#include <cstdio>

class ConsoleOutput {
 public:
  ConsoleOutput();
  // Gives the runtime's standard output back, closing the stream that
  // stood in for it.
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  std::FILE* system_stdout_ = nullptr;  // the runtime's own, while another stands in
};

#endif
