// The up time: the span since the boot record, broken down and printed.
#ifndef UPTIME_UPTIME_OUTPUT_H
#define UPTIME_UPTIME_OUTPUT_H

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "options.h"

struct UptimeBreakdown {
  int years = 0;
  int days = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

// A calendar breakdown: the span taken as a moment after 1970-01-01 00:00
// UTC, so the first years counted are 1970, 1971, 1972 (a leap year), ....
// A negative span, a clock set back before the boot, counts as no time.
UptimeBreakdown BreakDownUptime(std::int64_t elapsed_seconds);

// The seconds from a record's TimeGenerated, an unsigned 32-bit count that
// runs on past 2038, to now.
std::int64_t ElapsedSince(DWORD time_generated, std::int64_t now);

// Writes the expansion of format into out, never more than capacity bytes,
// and returns the size of the whole expansion. %Y %D %H %M %S %% and \\ \n
// \r \t are the sequences; every other character stands for itself.
std::size_t ExpandUserFormat(const char* format, const UptimeBreakdown& uptime, char* out,
                             std::size_t capacity);

// Takes the time now and prints the span since boot_time in the form the
// options choose. Returns the exit status.
int PrintUptime(DWORD boot_time, const RunOptions& options);

#endif
