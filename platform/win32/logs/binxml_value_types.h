// The types of an event's values in BinXML, as an instance of a template
// gives them.
#ifndef UPTIME_PLATFORM_LOGS_BINXML_VALUE_TYPES_H
#define UPTIME_PLATFORM_LOGS_BINXML_VALUE_TYPES_H

#include <cstdint>

namespace evtx {

// Value types.
constexpr std::uint8_t kTypeNull = 0x00;
constexpr std::uint8_t kTypeString = 0x01;
constexpr std::uint8_t kTypeAnsiString = 0x02;
constexpr std::uint8_t kTypeBinary = 0x0E;
constexpr std::uint8_t kTypeFiletime = 0x11;
constexpr std::uint8_t kTypeSystemtime = 0x12;
constexpr std::uint8_t kTypeSid = 0x13;
constexpr std::uint8_t kTypeBinXml = 0x21;
constexpr std::uint8_t kTypeArray = 0x80;

inline std::uint8_t ItemType(std::uint8_t type) {
  return static_cast<std::uint8_t>(type & ~kTypeArray);
}

}  // namespace evtx

#endif
