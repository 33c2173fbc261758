// The fields of the event being read, as a template's plan fills them.
#ifndef UPTIME_PLATFORM_LOGS_EVENT_FIELDS_H
#define UPTIME_PLATFORM_LOGS_EVENT_FIELDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "binxml.h"

namespace evtx {

// What an event's fields are found to be, before they become a record's.
struct ChunkEvents::Collected {
  // The provider's name, the source's when the event names none.
  TextView provider;
  // The texts that the names' views, above and in the event, show when
  // they show none of a plan's.
  AnsiText provider_text;
  AnsiText source_text;
  AnsiText computer_text;
  std::uint32_t event_id = 0;
  std::uint32_t qualifiers = 0;
  std::uint32_t level = 0;
  std::uint32_t task = 0;
  bool has_time = false;
  std::uint32_t time_created = 0;
  std::string text;                // a field's text while it is read
  std::vector<unsigned char> sid;  // a user or data given as text, in binary
  std::vector<unsigned char> data;
  EventFields* event = nullptr;
};

}  // namespace evtx

#endif
