// uptime: how long a computer has been running since its last start, from
// the newest boot record in its "System" event log.
#include <windows.h>

#include "boot_event.h"
#include "console.h"
#include "messages.h"
#include "options.h"
#include "system_error_text.h"
#include "uptime_output.h"

namespace {

constexpr int kFailure = -1;

// Returns false after printing why, when this is not the NT family.
bool CheckPlatform() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) {
    PrintWithSystemText(Message(MsgGetVersionExError), GetLastError());
    return false;
  }
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    ConsoleWrite(Message(MsgNotNt));
    return false;
  }
  return true;
}

int Run(int argc, char* argv[]) {
  SelectMessages();
  if (!CheckPlatform()) return kFailure;

  RunOptions options;
  const ScanResult scan = ScanOptions(argc, argv, &options);
  if (scan.outcome != ScanOutcome::kRun) return ReportScanOutcome(scan);

  BootSearch search;  // released when Run returns: the buffer, then the log
  DWORD boot_time = 0;
  if (!FindBootEvent(ServerName(options), &search, &boot_time)) return kFailure;
  return PrintUptime(boot_time, options);
}

}  // namespace

int main(int argc, char* argv[]) {
  ConsoleOutput console;  // standard output as the console takes it, until main returns
  const int status = Run(argc, argv);
  // What was printed must have reached standard output whole, or the run
  // failed whatever it printed.
  if (!console.Flush()) return kFailure;
  return status;
}
