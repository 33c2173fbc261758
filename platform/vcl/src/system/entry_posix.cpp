// The process entry of a program built on the library.
#include <vcl/system.h>

#include "system/command_line.h"

int main(int argc, char* argv[]) {
  vcl::SetCommandLine(argc, argv);
  return ProgramMain();
}
