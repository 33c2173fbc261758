// Where the host's entry hands over the command line.
#ifndef VCL_SYSTEM_COMMAND_LINE_H
#define VCL_SYSTEM_COMMAND_LINE_H

namespace vcl {
void SetCommandLine(int Count, char** Arguments);
}

#endif
