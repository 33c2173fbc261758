// The command line: /a, /f <format>, /s <computer>, /?.
#ifndef UPTIME_OPTIONS_H
#define UPTIME_OPTIONS_H

#include "resources.h"

struct RunOptions {
  bool separate_lines = false;
  char* user_format = nullptr;  // the argument itself, not a copy
  // "\\" and the computer name; none for this computer. Any length: a name
  // cut to fit a fixed buffer would ask another computer.
  HeapBuffer server_name;
};

// The server name as the event log takes it: empty for this computer.
inline const char* ServerName(const RunOptions& options) {
  return options.server_name.get() != nullptr ? options.server_name.get() : "";
}

enum class ScanOutcome {
  kRun,
  kHelp,
  kUnknownArgument,
  kAWithF,
  kFNeedsFormat,
  kSNeedsComputer,
  kNoMemory,  // for the server name
};

struct ScanResult {
  ScanOutcome outcome;
  char* argument;  // the argument that ended the scan, if any
};

// Reads argv[1..argc-1] into options, stopping at the first argument that
// ends the run (/? or a mistake).
ScanResult ScanOptions(int argc, char* const argv[], RunOptions* options);

// Prints what a scan that ended the run has to say; returns the exit status.
int ReportScanOutcome(const ScanResult& result);

#endif
