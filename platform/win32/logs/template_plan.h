// What a template is compiled to: the fields it fills, each from literal
// text and the event's values, and where in the event each lies.
#ifndef UPTIME_PLATFORM_LOGS_TEMPLATE_PLAN_H
#define UPTIME_PLATFORM_LOGS_TEMPLATE_PLAN_H

#include <cstdint>
#include <string>
#include <vector>

namespace evtx {

// Where an element lies: the parts of the event that fields come from.
// kOutside is before the event's root element; kEvent inside it, before
// its System child and kEventRest after it; kElsewhere inside any other.
enum Section : int { kOutside, kSystem, kEventData, kUserData, kEvent, kEventRest, kElsewhere };

enum class Target : std::uint8_t {
  kProviderName,
  kSourceName,
  kEventId,
  kQualifiers,
  kLevel,
  kTask,
  kTimeCreated,
  kComputer,
  kUser,
  kString,
  kBinary,
  kNested,
};

// One piece of a field's text: literal text of the template, or one of the
// event's values.
struct Part {
  bool is_value;
  bool optional;          // a value that the event may leave out
  std::uint16_t value;    // the value's index, when is_value
  std::uint32_t text_at;  // the literal text in the plan's texts, when not
  std::uint32_t text_length;
};

// How an action is done, known when the plan is made from its parts and
// its target, so that each action is told apart in one step: its one
// value or literal text taken the quick way for its target, its nested
// BinXML read, or its parts combined.
enum class Step : std::uint8_t {
  kNested,  // a value whose BinXML is read
  kValueString,
  kValueName,
  kValueTime,
  kValueEventId,
  kValueQualifiers,
  kValueLevel,
  kValueTask,
  kValueUser,
  kValueBinary,
  kTextString,
  kTextName,
  kOneText,  // one literal text no quick way takes
  kMany,     // no part, or more than one
};

// A field and the parts [first_part, first_part + part_count) of the plan
// that make it. A kNested action has one part: the value whose BinXML is
// read as lying in `section`.
struct Action {
  Target target;
  Step step;
  bool all_optional;    // every part is an optional value
  std::uint16_t value;  // the one value's index, when of one value or kNested
  int section;
  std::uint32_t first_part;
  std::uint32_t part_count;
};

// A part while its element is read: literal text stays UTF-16 until the
// part is found to fill a field, since most of a template's text fills none.
struct PendingPart {
  bool is_value;
  bool optional;
  std::uint16_t value;
  const unsigned char* units;  // of literal text
  std::uint32_t count;
};

// A name a template's body refers to: where in the body its offset lies,
// whether the name is written right after it, and what the plan holds of
// it (its count of units, its units and their end) in the plan's `names`.
// `offset` is the name's in the chunk the plan was made in; `repeated`
// when a reference shortly before it named the same.
struct NameReference {
  std::uint32_t at;
  bool in_place;
  bool repeated;
  std::uint32_t offset;
  std::uint32_t text_at;
  std::uint32_t text_size;
};

struct TemplatePlan {
  bool of_chunk = false;            // a template's, kept: not an event's own elements
  std::uint32_t values_needed = 0;  // one past the highest value it substitutes
  // What a template's plan was made from, kept so that a template of
  // another chunk is known to make the same plan: its body, and the names
  // it refers to by their text, not their offsets, which differ from
  // chunk to chunk. `meaning` is the key it is looked up by: its GUID,
  // size and section, which a damaged log may share with another body.
  std::uint64_t meaning = 0;
  std::uint32_t definition = 0;  // the template's offset in the chunk it was made in
  std::string body;
  std::string names;
  std::vector<NameReference> references;
  // The names it refers to and does not write in place, those repeated
  // left out.
  std::vector<NameReference> elsewhere;
  std::uint64_t sound_in = 0;  // the last chunk the plan was made or found the same in
  std::string texts;           // the literal text, already in the ANSI code page
  std::vector<Part> parts;
  std::vector<Action> actions;
};

}  // namespace evtx

#endif
