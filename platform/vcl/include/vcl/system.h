// Run-time basics: the string type, the command line and ending the program.
#ifndef VCL_SYSTEM_H
#define VCL_SYSTEM_H

#include <string>

// Text as the host shows it: UTF-8 here. Form descriptions in Windows-1252
// are converted when they are read.
using String = std::string;

// The program block. Each program defines it; the library's entry records
// the command line first, so ParamStr works from the first statement on.
int ProgramMain();

// Number of arguments after the program name.
int ParamCount();

// Argument Index of the command line, 0 being the program itself; the empty
// text when there is no such argument. Arguments that are not valid UTF-8
// are read byte by byte as Windows-1252, so they always yield valid text.
String ParamStr(int Index);

// Ends the process at once with ExitCode.
[[noreturn]] void Halt(int ExitCode = 0);

#endif
