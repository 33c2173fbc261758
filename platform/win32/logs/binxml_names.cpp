/*
 * Matches a chunk's name against a fixed table of ASCII spellings, unit by unit and with case
 * counted; a name the table lacks comes back as kOther.
 */
#include "binxml_names.h"

#include "evtx_format.h"

namespace evtx {
namespace {

// The unit count lies at byte 6 and the units start at byte 8. The NUL test ends the loop before a
// longer name can read past `ascii`.
bool IsName(const unsigned char* name, const char* ascii) {
  const std::uint16_t count = Load16(name + 6);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (ascii[i] == '\0' || Load16(name + 8 + 2 * i) != static_cast<unsigned char>(ascii[i]))
      return false;
  }
  // Rejects a name that is only a prefix: "Event" against "EventData" matches five units, then
  // finds 'D' here.
  return ascii[count] == '\0';
}

}  // namespace

Known KnownNames::Classify(const unsigned char* name) {
  static const struct {
    const char* ascii;
    Known known;
  } kNames[] = {
      {"Event", Known::kEvent},
      {"System", Known::kSystem},
      {"EventData", Known::kEventData},
      {"UserData", Known::kUserData},
      {"Binary", Known::kBinary},
      {"Provider", Known::kProvider},
      {"Name", Known::kName},
      {"EventSourceName", Known::kEventSourceName},
      {"EventID", Known::kEventId},
      {"Qualifiers", Known::kQualifiers},
      {"TimeCreated", Known::kTimeCreated},
      {"SystemTime", Known::kSystemTime},
      {"Security", Known::kSecurity},
      {"UserID", Known::kUserId},
      {"Level", Known::kLevel},
      {"Task", Known::kTask},
      {"Computer", Known::kComputer},
      {"lt", Known::kLt},
      {"gt", Known::kGt},
      {"amp", Known::kAmp},
      {"quot", Known::kQuot},
      {"apos", Known::kApos},
  };
  for (const auto& n : kNames) {
    if (IsName(name, n.ascii)) return n.known;
  }
  return Known::kOther;
}

}  // namespace evtx
