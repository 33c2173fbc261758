#include "log_damage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Tracing() {
  const char* trace = std::getenv("EVENTLOG_TRACE");
  return trace != nullptr && trace[0] != '\0' && !(trace[0] == '0' && trace[1] == '\0');
}

// The path with its control bytes written as \xNN: a line end or an
// escape sequence in a folder's name must neither split the trace line
// nor reach the terminal.
std::string Printable(const std::string& path) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown.push_back(c);
    } else {
      shown += "\\x";
      shown.push_back(kDigits[byte >> 4]);
      shown.push_back(kDigits[byte & 0xF]);
    }
  }
  return shown;
}

}  // namespace

DWORD RefuseFile(const std::string& path, Damage damage) {
  if (Tracing()) {
    std::fprintf(stderr, "%s: offset %llu: %s\n", Printable(path).c_str(),
                 static_cast<unsigned long long>(damage.offset), damage.reason);
    std::fflush(stderr);
  }
  return ERROR_EVENTLOG_FILE_CORRUPT;
}

DWORD SavedLogReader::Refuse(Damage damage) {
  if (damage.reason == told_.reason && damage.offset == told_.offset)
    return ERROR_EVENTLOG_FILE_CORRUPT;
  told_ = damage;
  return RefuseFile(bytes_->Path(), damage);
}
