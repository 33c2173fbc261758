#include "log_damage.h"

#include <cstdio>
#include <cstdlib>

namespace {

// One reader works in a thread at a time; a note is only ever written on
// the way to a verdict, so it costs a walk nothing.
struct Note {
  const char* reason = nullptr;
  std::uint64_t offset = 0;
};
thread_local Note g_note;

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

bool NoteDamage(const char* reason, std::uint64_t offset) {
  g_note = {reason, offset};
  return false;
}

void ForgetDamage() { g_note.reason = nullptr; }

DWORD CorruptVerdict(const std::string& path, const char* reason, std::uint64_t offset) {
  if (g_note.reason == nullptr) g_note = {reason, offset};
  // A read that converts records ahead meets the same damage again on the
  // next read, which then hands the error out: one line for both.
  thread_local Note g_told;
  thread_local std::string g_told_path;
  if (Tracing() &&
      (g_note.reason != g_told.reason || g_note.offset != g_told.offset || path != g_told_path)) {
    std::fprintf(stderr, "%s: offset %llu: %s\n", Printable(path).c_str(),
                 static_cast<unsigned long long>(g_note.offset), g_note.reason);
    std::fflush(stderr);
    g_told = g_note;
    g_told_path = path;
  }
  g_note.reason = nullptr;
  return ERROR_EVENTLOG_FILE_CORRUPT;
}
