// The types of an event's values in BinXML, as an instance of a template
// gives them.
#ifndef UPTIME_PLATFORM_LOGS_BINXML_VALUE_TYPES_H
#define UPTIME_PLATFORM_LOGS_BINXML_VALUE_TYPES_H

#include <cstdint>

namespace evtx {

// The value types; kTypeArray on an item type makes an array of it.
enum ValueType : std::uint8_t {
  kTypeNull = 0x00,
  kTypeString = 0x01,      // UTF-16
  kTypeAnsiString = 0x02,  // one byte a character
  kTypeInt8 = 0x03,
  kTypeUInt8 = 0x04,
  kTypeInt16 = 0x05,
  kTypeUInt16 = 0x06,
  kTypeInt32 = 0x07,
  kTypeUInt32 = 0x08,
  kTypeInt64 = 0x09,
  kTypeUInt64 = 0x0A,
  kTypeReal32 = 0x0B,
  kTypeReal64 = 0x0C,
  kTypeBool = 0x0D,  // 32 bits
  kTypeBinary = 0x0E,
  kTypeGuid = 0x0F,
  kTypeSizeT = 0x10,  // 32 or 64 bits, shown in hexadecimal
  kTypeFiletime = 0x11,
  kTypeSystemtime = 0x12,
  kTypeSid = 0x13,
  kTypeHexInt32 = 0x14,
  kTypeHexInt64 = 0x15,
  kTypeBinXml = 0x21,
  kTypeArray = 0x80,
};

inline std::uint8_t ItemType(std::uint8_t type) {
  return static_cast<std::uint8_t>(type & ~kTypeArray);
}

}  // namespace evtx

#endif
