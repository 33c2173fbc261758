#include <vcl/system.h>

#include <cstdio>
#include <cstdlib>

#include "system/command_line.h"
#include "text/encoding.h"

namespace {
int g_argc = 0;
char** g_argv = nullptr;
}  // namespace

namespace vcl {
void SetCommandLine(int Count, char** Arguments) {
  g_argc = Count;
  g_argv = Arguments;
}
}  // namespace vcl

int ParamCount() { return g_argc > 0 ? g_argc - 1 : 0; }

// A Linux command line carries bytes: valid UTF-8 stays as typed, anything
// else is read as Windows-1252. The Windows entry hands over UTF-8 made from
// the wide command line, which passes through unchanged.
String ParamStr(int Index) {
  if (Index < 0 || Index >= g_argc || g_argv[Index] == nullptr) return String();
  return vcl::BytesToUtf8(g_argv[Index]);
}

void Halt(int ExitCode) {
  std::fflush(nullptr);
  std::exit(ExitCode);
}
