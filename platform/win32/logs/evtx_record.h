// An event of an XML log in the layout that the ANSI read call hands out
// for the records of the classic logs.
#ifndef UPTIME_PLATFORM_LOGS_EVTX_RECORD_H
#define UPTIME_PLATFORM_LOGS_EVTX_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

namespace evtx {

struct EventFields {
  std::uint32_t number = 0;
  std::uint32_t time_generated = 0;
  std::uint32_t time_written = 0;
  std::uint32_t event_id = 0;  // the qualifiers in the upper 16 bits
  std::uint16_t event_type = 0;
  std::uint16_t category = 0;
  std::u16string source;
  std::u16string computer;
  std::vector<unsigned char> sid;  // binary, empty when the event names no user
  std::vector<std::u16string> strings;
  std::vector<unsigned char> data;
};

// Replaces *record with the event in the ANSI layout: the fixed header,
// source and computer names, the user's security identifier, the strings
// and the binary data, each string converted to the ANSI code page.
void WriteAnsiRecord(const EventFields& event, std::vector<unsigned char>* record);

}  // namespace evtx

#endif
