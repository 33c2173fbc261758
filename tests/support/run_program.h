// Runs a built program as a user would, and keeps what it printed.
#ifndef UPTIME_TESTS_RUN_PROGRAM_H
#define UPTIME_TESTS_RUN_PROGRAM_H

#include <map>
#include <string>
#include <vector>

struct ProgramResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when it did not exit normally
};

// The environment starts empty but for PATH and the sanitizers' settings,
// plus the given variables; an empty value removes a variable.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});

#endif
