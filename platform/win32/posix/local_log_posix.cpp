#include "local_log_posix.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "evt_image.h"
#include "log_file.h"

namespace {

// Event ids as the event log service writes them: severity "informational"
// and the customer bit set above the 16-bit code.
constexpr DWORD kEventLogVersionRecorded = 0x80001779;  // 6009
constexpr DWORD kEventLogServiceStarted = 0x80001775;   // 6005

// /proc/stat is a few KiB even with many processors; what runs on beyond
// this is no kernel's.
constexpr std::uint32_t kStatLimit = 1024 * 1024;

// The boot time from the "btime" line of /proc/stat. Reads a bounded amount
// and never waits: a device or FIFO in its place is refused at open.
bool ReadBootTime(DWORD* boot_time) {
  LogFile stat;
  if (stat.Open("/proc/stat") != ERROR_SUCCESS) return false;
  std::string text = "\n";
  std::uint32_t got = 0;
  do {
    const std::size_t at = text.size();
    text.resize(at + 4096);
    if (!stat.ReadAt(at - 1, reinterpret_cast<unsigned char*>(&text[at]), 4096, &got)) return false;
    text.resize(at + got);
  } while (got == 4096 && text.size() <= kStatLimit);
  if (got == 4096) return false;
  const std::size_t line = text.find("\nbtime ");
  if (line == std::string::npos) return false;
  char* end = nullptr;
  const unsigned long long seconds = std::strtoull(text.c_str() + line + 7, &end, 10);
  if (end == text.c_str() + line + 7 || (*end != '\n' && *end != '\0') || seconds > 0xFFFFFFFFull)
    return false;
  *boot_time = static_cast<DWORD>(seconds);
  return true;
}

}  // namespace

std::string HostName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

DWORD BuildLocalSystemLog(std::vector<unsigned char>* image) {
  DWORD boot_time = 0;
  if (!ReadBootTime(&boot_time)) return ERROR_FILE_NOT_FOUND;

  const std::string host = HostName();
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
