#include <vcl/system.h>

#include <cstdio>
#include <cstdlib>

#include "system/command_line.h"

namespace {
int g_argc = 0;
char** g_argv = nullptr;
}  // namespace

// The entry has already turned the arguments into UTF-8.
namespace vcl {
void SetCommandLine(int Count, char** Arguments)
{
    g_argc = Count;
    g_argv = Arguments;
}
}  // namespace vcl

int ParamCount()
{
    return g_argc > 0 ? g_argc - 1 : 0;
}

String ParamStr(int Index)
{
    if (Index < 0 || Index >= g_argc || g_argv[Index] == nullptr) return String();
    return String(g_argv[Index]);
}

void Halt(int ExitCode)
{
    std::fflush(nullptr);
    std::exit(ExitCode);
}
