// The /f expansion over any format and any breakdown, signs and extremes
// included: the size it reports is what it writes, and a smaller buffer is
// filled to its end and never past it. The format first goes from the
// command line's encoding into code page 850 in place, which never makes
// it longer and leaves ASCII as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "uptime_output.h"
#include "user_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UptimeBreakdown uptime;
  int* fields[] = {&uptime.years, &uptime.days, &uptime.hours, &uptime.minutes, &uptime.seconds};
  for (int* field : fields) {
    if (size < sizeof(int)) break;
    std::memcpy(field, data, sizeof(int));
    data += sizeof(int);
    size -= sizeof(int);
  }
  const std::string typed(reinterpret_cast<const char*>(data), size);  // up to its first NUL
  std::string format = typed;
  UserTextToOem850(&format[0]);
  const std::size_t typed_length = std::strlen(typed.c_str());
  const std::size_t converted_length = std::strlen(format.c_str());
  if (converted_length > typed_length) std::abort();
  // Without a sequence of several bytes, each byte stays in its place.
  for (std::size_t i = 0; converted_length == typed_length && i < typed_length; ++i) {
    if (static_cast<unsigned char>(typed[i]) < 0x80 && format[i] != typed[i]) std::abort();
  }

  const std::size_t needed = ExpandUserFormat(format.c_str(), uptime, nullptr, 0);
  // Two bytes of the format yield at most the eleven of "-2147483648".
  if (needed > 6 * std::strlen(format.c_str())) std::abort();

  // Exactly sized heap blocks, so that one byte too many is a sanitizer report.
  const auto whole = std::make_unique<char[]>(needed + 1);
  if (ExpandUserFormat(format.c_str(), uptime, whole.get(), needed) != needed) std::abort();
  const std::size_t half = needed / 2;
  const auto part = std::make_unique<char[]>(half + 1);
  if (ExpandUserFormat(format.c_str(), uptime, part.get(), half) != needed) std::abort();
  if (std::memcmp(part.get(), whole.get(), half) != 0) std::abort();
  return 0;
}
