#include "local_log_posix.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "evt_image.h"

namespace {

// Event ids as the event log service writes them: severity "informational"
// and the customer bit set above the 16-bit code.
constexpr DWORD kEventLogVersionRecorded = 0x80001779;  // 6009
constexpr DWORD kEventLogServiceStarted = 0x80001775;   // 6005

bool ReadBootTime(DWORD* boot_time) {
  std::FILE* stat = std::fopen("/proc/stat", "r");
  if (stat == nullptr) return false;
  char line[256];
  bool found = false;
  unsigned long long seconds = 0;
  while (!found && std::fgets(line, sizeof line, stat) != nullptr) {
    found = std::sscanf(line, "btime %llu", &seconds) == 1;
  }
  std::fclose(stat);
  if (!found || seconds > 0xFFFFFFFFull) return false;
  *boot_time = static_cast<DWORD>(seconds);
  return true;
}

}  // namespace

DWORD BuildLocalSystemLog(std::vector<unsigned char>* image) {
  DWORD boot_time = 0;
  if (!ReadBootTime(&boot_time)) return ERROR_FILE_NOT_FOUND;

  char host[256] = {};
  gethostname(host, sizeof host - 1);
  struct utsname names {};
  uname(&names);

  evt::RecordFields version;
  version.number = 1;
  version.time_generated = version.time_written = boot_time;
  version.event_id = kEventLogVersionRecorded;
  version.event_type = EVENTLOG_INFORMATION_TYPE;
  version.source = "EventLog";
  version.computer = host;
  version.strings = {names.sysname, names.release, names.version, names.machine};

  evt::RecordFields started = version;
  started.number = 2;
  started.event_id = kEventLogServiceStarted;
  started.strings.clear();

  *image = evt::BuildImage({version, started});
  return image->empty() ? ERROR_NOT_ENOUGH_MEMORY : ERROR_SUCCESS;
}
