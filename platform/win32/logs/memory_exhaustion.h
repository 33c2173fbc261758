// A heap that runs out inside a call of the event log is that call's
// ERROR_NOT_ENOUGH_MEMORY, as the platform reports it. The code behind the
// calls builds its containers freely and owns everything through holders,
// so what a call had taken is given back as the failure leaves it; only
// the call's entry turns the failure into the platform's error.
#ifndef UPTIME_PLATFORM_LOGS_MEMORY_EXHAUSTION_H
#define UPTIME_PLATFORM_LOGS_MEMORY_EXHAUSTION_H

#include <new>
#include <stdexcept>

#include <windows.h>

// Returns what `call` returns; when an allocation inside it failed, sets
// ERROR_NOT_ENOUGH_MEMORY and returns `failure`. A size beyond what a
// container can hold is such a failure too.
template <typename Result, typename Call>
Result FailingWhenMemoryRunsOut(Result failure, Call call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return failure;
}

#endif
