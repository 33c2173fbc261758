/*
 * Turns the seconds since boot into years, days, hours, minutes and seconds and prints them,
 * either through a stock message or through the user's own format. PrintUptime drives it: the boot
 * time is subtracted from the current time, the span is broken down, and one of the two output
 * forms is chosen. A user format is expanded twice by the same function, first to measure and then
 * to fill a buffer of sufficient size.
 */
#include "uptime_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "console.h"
#include "messages.h"
#include "resources.h"
#include "system_error_text.h"
#include "user_text.h"

namespace {

// The room the expansion gets beyond the format's own length; a format that
// needs more (many %D) gets exactly what it needs.
constexpr std::size_t kExpansionReserve = 1000;

// The position advances even past capacity, so the result counts the bytes wanted, not the bytes
// stored.
std::size_t PutNumber(int value, char* out, std::size_t at, std::size_t capacity) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  for (int i = 0; i < length; ++i, ++at) {
    if (at < capacity) out[at] = digits[i];
  }
  return at;
}

std::size_t PutByte(char byte, char* out, std::size_t at, std::size_t capacity) {
  if (at < capacity) out[at] = byte;
  return at + 1;
}

int PrintUserFormat(const char* format, const UptimeBreakdown& uptime) {
  // With capacity 0 no byte is stored, so the null pointer is never written through.
  const std::size_t needed = ExpandUserFormat(format, uptime, nullptr, 0);
  const std::size_t size = std::max(std::strlen(format) + kExpansionReserve, needed);
  HeapBuffer expansion;
  if (!expansion.Allocate(size)) {
    PrintWithSystemText(Message(MsgMallocError), GetLastError());
    return -1;
  }
  const std::size_t length = ExpandUserFormat(format, uptime, expansion.get(), size);
  // The expansion has no terminating zero, so its length must go along with it.
  ConsoleWriteBytes(expansion.get(), length);
  return 0;
}

}  // namespace

UptimeBreakdown BreakDownUptime(std::int64_t elapsed_seconds) {
  UptimeBreakdown uptime;
  if (elapsed_seconds <= 0) return uptime;
  const std::time_t moment = static_cast<std::time_t>(elapsed_seconds);
  const std::tm* calendar = std::gmtime(&moment);
  if (calendar == nullptr) return uptime;
  // tm_year counts from 1900, so 1970 gives 70 and zero years; tm_yday already starts at 0. 90061
  // seconds come out as 1 day, 1 hour, 1 minute and 1 second.
  uptime.years = calendar->tm_year - 70;
  uptime.days = calendar->tm_yday;
  uptime.hours = calendar->tm_hour;
  uptime.minutes = calendar->tm_min;
  uptime.seconds = calendar->tm_sec;
  return uptime;
}

std::int64_t ElapsedSince(DWORD time_generated, std::int64_t now) {
  return now - static_cast<std::int64_t>(time_generated);
}

std::size_t ExpandUserFormat(const char* format, const UptimeBreakdown& uptime, char* out,
                             std::size_t capacity) {
  std::size_t at = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    // At the last character this is the terminating zero, which falls to the default cases: a lone
    // % or backslash at the end is kept.
    const char next = p[1];
    if (*p == '%') {
      int value = 0;
      switch (next) {
        case 'Y':
          value = uptime.years;
          break;
        case 'D':
          value = uptime.days;
          break;
        case 'H':
          value = uptime.hours;
          break;
        case 'M':
          value = uptime.minutes;
          break;
        case 'S':
          value = uptime.seconds;
          break;
        case '%':
          at = PutByte('%', out, at, capacity);
          ++p;
          continue;
        default:
          at = PutByte('%', out, at, capacity);
          // Only the % is consumed; the next character gets its own turn, so %\n yields a percent
          // sign and a line break.
          continue;
      }
      at = PutNumber(value, out, at, capacity);
      ++p;
    } else if (*p == '\\') {
      char escaped = '\0';
      switch (next) {
        case '\\':
          escaped = '\\';
          break;
        case 'n':
          escaped = '\n';
          break;
        case 'r':
          escaped = '\r';
          break;
        case 't':
          escaped = '\t';
          break;
        default:
          at = PutByte('\\', out, at, capacity);
          continue;
      }
      at = PutByte(escaped, out, at, capacity);
      ++p;
    } else {
      at = PutByte(*p, out, at, capacity);
    }
  }
  return at;
}

int PrintUptime(DWORD boot_time, const RunOptions& options) {
  const UptimeBreakdown uptime =
      BreakDownUptime(ElapsedSince(boot_time, static_cast<std::int64_t>(std::time(nullptr))));
  // The conversion overwrites the option's own text, so it should run only once per format.
  if (options.user_format != nullptr)
    return PrintUserFormat(UserTextToOem850(options.user_format), uptime);
  ConsolePrintf(Message(options.separate_lines ? MsgUptimeLines : MsgUptimeSentence), uptime.years,
                uptime.days, uptime.hours, uptime.minutes, uptime.seconds);
  return 0;
}
