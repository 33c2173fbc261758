// BinXML as a chunk of an XML log holds it: its tokens, the limits this
// reader sets, and a bounded span of the chunk that every read checks.
#ifndef UPTIME_PLATFORM_LOGS_BINXML_FORMAT_H
#define UPTIME_PLATFORM_LOGS_BINXML_FORMAT_H

#include <cstdint>

#include "binxml.h"
#include "binxml_value_types.h"
#include "evtx_format.h"

namespace evtx {

// BinXML tokens; 0x40 on some of them says that more of the same follows.
constexpr std::uint8_t kEndOfFile = 0x00;
constexpr std::uint8_t kOpenStart = 0x01;
constexpr std::uint8_t kCloseStart = 0x02;
constexpr std::uint8_t kCloseEmpty = 0x03;
constexpr std::uint8_t kEndElement = 0x04;
constexpr std::uint8_t kValueText = 0x05;
constexpr std::uint8_t kAttribute = 0x06;
constexpr std::uint8_t kCdata = 0x07;
constexpr std::uint8_t kCharRef = 0x08;
constexpr std::uint8_t kEntityRef = 0x09;
constexpr std::uint8_t kPiTarget = 0x0A;
constexpr std::uint8_t kPiData = 0x0B;
constexpr std::uint8_t kTemplateInstance = 0x0C;
constexpr std::uint8_t kSubstitution = 0x0D;
constexpr std::uint8_t kOptionalSubstitution = 0x0E;
constexpr std::uint8_t kFragmentHeader = 0x0F;
constexpr std::uint8_t kMoreFlag = 0x40;

inline std::uint8_t Kind(std::uint8_t token) {
  return static_cast<std::uint8_t>(token & ~kMoreFlag);
}

constexpr int kMaxElementDepth = 32;               // an event's elements nest four deep
constexpr int kMaxFragmentDepth = 4;               // BinXML inside a value inside BinXML...
constexpr std::uint32_t kTemplateHeaderSize = 24;  // next offset, GUID, data size
constexpr std::uint32_t kTemplateGuidAt = 4;
// A name: the next name's offset, a hash, then what the name is: its
// count of units, the units and a NUL.
constexpr std::uint32_t kNameCountAt = 6;

// A bounded span of the chunk that every read checks.
class ChunkEvents::Cursor {
 public:
  Cursor(const unsigned char* chunk, std::uint32_t at, std::uint32_t end)
      : chunk_(chunk), at_(at), end_(end) {}

  std::uint32_t at() const { return at_; }
  std::uint32_t end() const { return end_; }
  bool Has(std::uint32_t count) const { return count <= end_ - at_; }
  bool Peek(std::uint8_t* token) const {
    if (!Has(1)) return false;
    *token = chunk_[at_];
    return true;
  }
  bool Skip(std::uint32_t count) {
    if (!Has(count)) return false;
    at_ += count;
    return true;
  }
  bool Byte(std::uint8_t* value) { return Peek(value) && Skip(1); }
  bool Word(std::uint16_t* value) {
    if (!Has(2)) return false;
    *value = Load16(chunk_ + at_);
    at_ += 2;
    return true;
  }
  bool Dword(std::uint32_t* value) {
    if (!Has(4)) return false;
    *value = Load32(chunk_ + at_);
    at_ += 4;
    return true;
  }

 private:
  const unsigned char* chunk_;
  std::uint32_t at_;
  std::uint32_t end_;
};

}  // namespace evtx

#endif
