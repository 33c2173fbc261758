/*
 * Reads the command line into RunOptions and turns the way the scan ended into a message and an
 * exit status. ScanOptions prints nothing itself: it returns an outcome with the argument that
 * caused it, and ReportScanOutcome chooses the text from that.
 */
#include "options.h"

#include <cstdio>
#include <cstring>

#include "console.h"
#include "messages.h"
#include "system_error_text.h"
#include "user_text.h"

ScanResult ScanOptions(int argc, char* const argv[], RunOptions* options) {
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    // Only the character after the slash counts: /abc is /a.
    const char option = argument[0] == '/' ? argument[1] : '\0';
    const bool has_value = i + 1 < argc;
    switch (option) {
      case '?':
        return {ScanOutcome::kHelp, argument};
      case 'a':
        // Tested here and under /f, so the pair is refused in either order.
        if (options->user_format != nullptr) return {ScanOutcome::kAWithF, argument};
        options->separate_lines = true;
        break;
      case 'f':
        if (options->separate_lines) return {ScanOutcome::kAWithF, argument};
        if (!has_value) return {ScanOutcome::kFNeedsFormat, argument};
        // Takes the next argument whatever it looks like: in "/f /a" the format is "/a".
        options->user_format = argv[++i];
        break;
      case 's': {
        if (!has_value) return {ScanOutcome::kSNeedsComputer, argument};
        const char* computer = argv[++i];
        // Room for two backslashes and the terminator: PC1 needs 3 + 3 = 6 bytes.
        const std::size_t size = std::strlen(computer) + 3;
        if (!options->server_name.Allocate(size)) return {ScanOutcome::kNoMemory, argument};
        std::snprintf(options->server_name.get(), size, "\\\\%s", computer);
        break;
      }
      default:
        return {ScanOutcome::kUnknownArgument, argument};
    }
  }
  return {ScanOutcome::kRun, nullptr};
}

int ReportScanOutcome(const ScanResult& result) {
  switch (result.outcome) {
    case ScanOutcome::kRun:
      return 0;
    case ScanOutcome::kHelp:
      ConsoleWrite(Message(MsgHelp));
      return 0;
    case ScanOutcome::kUnknownArgument:
      ConsolePrintf(Message(MsgUnknownArgument), UserTextToOem850(result.argument));
      return -1;
    case ScanOutcome::kAWithF:
      ConsoleWrite(Message(MsgAWithF));
      return -1;
    case ScanOutcome::kFNeedsFormat:
      ConsoleWrite(Message(MsgFNeedsFormat));
      return -1;
    case ScanOutcome::kSNeedsComputer:
      ConsoleWrite(Message(MsgSNeedsComputer));
      return -1;
    case ScanOutcome::kNoMemory:
      // Relies on the last error that Allocate set, so nothing that changes it may run between the
      // failed scan and this call.
      PrintWithSystemText(Message(MsgMallocError), GetLastError());
      return -1;
  }
  return -1;
}
