// The evaluation of an event's fields: each action of a template's plan
// filled from the event's values, the quick way where it can, else as the
// event's XML shows the field.
#include "event_fields.h"

#include "binxml_format.h"
#include "evtx_values.h"
#include "template_plan.h"

namespace evtx {

using Value = ChunkEvents::Value;
using Cursor = ChunkEvents::Cursor;

namespace {

using Collected = ChunkEvents::Collected;

constexpr Value kAbsent = {0, kTypeNull, 0};

const Value& ValueOf(const Part& part, const Value* values, std::uint32_t count) {
  return part.value < count ? values[part.value] : kAbsent;
}

// Text that never had room has no bytes to point to.
void Show(const AnsiText& text, TextView* name) {
  name->data = text.empty() ? "" : text.data();
  name->size = text.size();
}

// A field that is a name: the provider's, the source's or the computer's.
struct NameField {
  TextView* view;  // where the event finds it
  AnsiText* own;   // its text, when the view shows none of a plan's
};

// None for another field.
NameField NameFieldOf(Target target, Collected* found) {
  switch (target) {
    case Target::kProviderName:
      return {&found->provider, &found->provider_text};
    case Target::kSourceName:
      return {&found->event->source, &found->source_text};
    case Target::kComputer:
      return {&found->event->computer, &found->computer_text};
    default:
      return {nullptr, nullptr};
  }
}

// None for a field that is no number.
std::uint32_t* NumberFieldOf(Target target, Collected* found) {
  switch (target) {
    case Target::kEventId:
      return &found->event_id;
    case Target::kQualifiers:
      return &found->qualifiers;
    case Target::kLevel:
      return &found->level;
    case Target::kTask:
      return &found->task;
    default:
      return nullptr;
  }
}

// A record carries at most 0xFFFF strings; the rest are dropped.
bool StringsFull(const EventFields& event) { return event.string_count == 0xFFFF; }

// Ends the string whose text was appended last.
void EndString(EventFields* event) {
  event->strings.PushBack('\0');
  ++event->string_count;
}

// An optional value that the event leaves out takes its element along.
bool LeftOut(const Action& action, const Part* parts, const Value* values, std::uint32_t count) {
  for (std::uint32_t i = 0; i < action.part_count; ++i) {
    if (ValueOf(parts[i], values, count).type != kTypeNull) return false;
  }
  return true;
}

// The general way, right for any action: the field's text made of all its
// parts, as the event's XML shows it, then read as the field takes it.
// Returns the damage it finds. Kept out of the loop over a plan's
// actions, which it makes dearer for every record when inlined there
// (bench/RESULTS.md).
[[gnu::noinline]] Damage Combine(const unsigned char* chunk, std::uint32_t offset,
                                 const TemplatePlan& plan, const Action& action,
                                 const Value* values, std::uint32_t count, Collected* found) {
  EventFields* event = found->event;
  const Part* parts = plan.parts.data() + action.first_part;
  const Value* single =
      action.part_count == 1 && parts[0].is_value ? &ValueOf(parts[0], values, count) : nullptr;
  if (action.target == Target::kString && StringsFull(*event)) return kSound;
  const NameField name = NameFieldOf(action.target, found);
  std::string* text = &found->text;
  text->clear();
  for (std::uint32_t i = 0; i < action.part_count; ++i) {
    const Part& part = parts[i];
    if (!part.is_value) {
      text->append(plan.texts.data() + part.text_at, part.text_length);
    } else if (const Value& value = ValueOf(part, values, count);
               !AppendValue(value.type, chunk + value.at, value.size, text)) {
      return Damaged("BinXML: a value whose size does not fit its type", offset + value.at);
    } else if (action.target == Target::kTimeCreated && value.type == kTypeSystemtime &&
               !HoldsAMillisecond(chunk + value.at)) {
      return Damaged("event: creation time a record cannot hold", offset + value.at);
    }
  }

  if (name.view != nullptr) {
    name.own->clear();
    name.own->Append(text->data(), text->size());
    Show(*name.own, name.view);
    return kSound;
  }
  if (std::uint32_t* number = NumberFieldOf(action.target, found)) {
    *number = Decimal(*text);
    return kSound;
  }
  switch (action.target) {
    case Target::kTimeCreated:
      if (!SecondsFromXmlTime(*text, &found->time_created)) {
        return Damaged("event: creation time a record cannot hold",
                       offset + (single != nullptr ? single->at : 0));
      }
      found->has_time = true;
      break;
    case Target::kUser:
      if (SidFromText(*text, &found->sid)) {
        event->sid = found->sid.data();
        event->sid_size = static_cast<std::uint32_t>(found->sid.size());
      }
      break;
    case Target::kBinary:
      if (BytesFromHex(*text, &found->data)) {
        event->data = found->data.data();
        event->data_size = static_cast<std::uint32_t>(found->data.size());
      }
      break;
    case Target::kString: {
      // An array of strings is one string per item; another string ends
      // at its first NUL (one string value ended there already).
      const bool array = single != nullptr && (single->type & kTypeArray) != 0;
      AnsiText& strings = event->strings;
      if (!array) {
        const std::size_t nul =
            single != nullptr && single->type == kTypeString ? std::string::npos : text->find('\0');
        strings.Append(text->data(), nul == std::string::npos ? text->size() : nul);
        EndString(event);
        break;
      }
      if (text->empty()) break;
      if (text->back() != '\0') text->push_back('\0');
      std::size_t length = text->size();
      for (std::size_t at = 0; at < text->size(); ++at) {
        if ((*text)[at] != '\0') continue;
        if (StringsFull(*event)) {
          length = at + 1;
          break;
        }
        ++event->string_count;
      }
      strings.Append(text->data(), length);
      break;
    }
    default:
      break;
  }
  return kSound;
}

// The one quick way, for a field of one part that needs no text made of
// it: literal text of a plan that the chunk keeps, pointed to (TakeText),
// or a value taken as it is (a string, a FILETIME or SYSTEMTIME, an
// unsigned number of up to 32 bits, a security identifier, binary data;
// for an event's string, the text of a value of one item of a fixed size
// too; one function for each). It takes only what it reads as Combine would and leaves
// the rest, damage included, to Combine (a test holds the two to the same
// records). Most fields of a System log are taken this way, and a walk
// with Combine alone costs several times as much (bench/RESULTS.md).
bool TakeText(const TemplatePlan& plan, Target target, const Part& part, Collected* found) {
  EventFields* event = found->event;
  const char* text = plan.texts.data() + part.text_at;
  if (target == Target::kString) {
    // A plan's text holds no NUL.
    if (StringsFull(*event)) return true;
    event->strings.Append(text, part.text_length);
    EndString(event);
    return true;
  }
  const NameField name = NameFieldOf(target, found);
  if (name.view == nullptr || !plan.of_chunk) return false;
  name.view->data = text;
  name.view->size = part.text_length;
  return true;
}

// The unsigned types of 8, 16 and 32 bits.
bool TakeNumber(const unsigned char* chunk, const Value& value, std::uint32_t* number) {
  const unsigned char* bytes = chunk + value.at;
  switch (value.type) {
    case kTypeUInt8:
      if (value.size != 1) return false;
      *number = bytes[0];
      return true;
    case kTypeUInt16:
      if (value.size != 2) return false;
      *number = Load16(bytes);
      return true;
    case kTypeUInt32:
      if (value.size != 4) return false;
      *number = Load32(bytes);
      return true;
    default:
      return false;
  }
}

bool TakeString(const unsigned char* chunk, const Value& value, EventFields* event) {
  const unsigned char* bytes = chunk + value.at;
  if (StringsFull(*event)) return true;
  if (value.type == kTypeString) {
    AppendAnsi(bytes, value.size / 2, &event->strings);
  } else {
    // A number, GUID or time, whose text holds no NUL.
    const std::size_t length =
        PutItemText(value.type, bytes, value.size, event->strings.Room(kItemTextLimit));
    if (length == 0) return false;
    event->strings.Grow(length);
  }
  EndString(event);
  return true;
}

bool TakeName(const unsigned char* chunk, const Value& value, NameField name) {
  const unsigned char* bytes = chunk + value.at;
  if (value.type != kTypeString) return false;
  name.own->clear();
  AppendAnsi(bytes, value.size / 2, name.own);
  Show(*name.own, name.view);
  return true;
}

// The seconds written straight to the field, which Combine sets anew
// where the time is not held: a local whose address is taken would cost
// every call of Evaluate a stack guard.
bool TakeTime(const unsigned char* chunk, const Value& value, Collected* found) {
  const unsigned char* bytes = chunk + value.at;
  std::uint32_t* seconds = &found->time_created;
  const bool held =
      value.type == kTypeFiletime && value.size == 8 ? SecondsFromFiletime(Load64(bytes), seconds)
      : value.type == kTypeSystemtime && value.size == 16 ? SecondsFromSystemTime(bytes, seconds)
                                                          : false;
  if (!held) return false;
  found->has_time = true;
  return true;
}

bool TakeUser(const unsigned char* chunk, const Value& value, EventFields* event) {
  const unsigned char* bytes = chunk + value.at;
  // Windows' security identifiers have at most 15 sub-authorities; the
  // text of a longer one is no identifier to Combine.
  if (value.type != kTypeSid || !IsSid(bytes, value.size) || bytes[1] > 15) return false;
  event->sid = bytes;
  event->sid_size = value.size;
  return true;
}

bool TakeBinary(const unsigned char* chunk, const Value& value, EventFields* event) {
  const unsigned char* bytes = chunk + value.at;
  if (value.type != kTypeBinary) return false;
  event->data = bytes;
  event->data_size = value.size;
  return true;
}

// An optional value that the event leaves out takes its element along.
bool LeftOut(const Action& action, const Value& value) {
  return value.type == kTypeNull && action.all_optional;
}

}  // namespace

Damage ChunkEvents::Nested(const Value& value, int section, int depth, Collected* found) {
  Cursor nested(chunk_, value.at, value.at + value.size);
  return Fragment(&nested, section, depth + 1, found);
}

Damage ChunkEvents::Evaluate(const TemplatePlan& plan, const Value* values, std::uint32_t count,
                             int depth, Collected* found) {
  // A value the event does not have is damage, not one it left out: the
  // instance holds every value its template names, empty ones too.
  if (plan.values_needed > count) {
    return Damaged("BinXML: a substitution of a value the event does not have",
                   offset_ + event_begin_);
  }
  // Held in locals: the texts written below are chars, which the compiler
  // must assume could change the plan's and this object's fields.
  const bool quick = quick_;
  const Part* const parts = plan.parts.data();
  const Action* const end = plan.actions.data() + plan.actions.size();
  // Every value a plan names is one of the event's, as checked above.
  for (const Action* action = plan.actions.data(); action != end; ++action) {
    // The action's one value, when it has one: values is none only for a
    // plan that names no value.
    const Value* value = values + action->value;
    switch (action->step) {
      case Step::kNested: {
        if (value->type == kTypeNull) continue;
        if (value->type != kTypeBinXml)
          return Damaged("BinXML: a value of elements that is no BinXML", offset_ + value->at);
        if (Damage damage = Nested(*value, action->section, depth, found)) return damage;
        continue;
      }
      case Step::kTextString:
      case Step::kTextName:
        if (quick && TakeText(plan, action->target, parts[action->first_part], found)) continue;
        break;
      case Step::kOneText:
        break;
      case Step::kMany:
        if (action->all_optional && LeftOut(*action, parts + action->first_part, values, count))
          continue;
        break;
      case Step::kValueString:
        if (LeftOut(*action, *value) || (quick && TakeString(chunk_, *value, found->event)))
          continue;
        break;
      case Step::kValueName:
        if (LeftOut(*action, *value) ||
            (quick && TakeName(chunk_, *value, NameFieldOf(action->target, found))))
          continue;
        break;
      case Step::kValueTime:
        if (LeftOut(*action, *value) || (quick && TakeTime(chunk_, *value, found))) continue;
        break;
      case Step::kValueEventId:
        if (LeftOut(*action, *value) || (quick && TakeNumber(chunk_, *value, &found->event_id)))
          continue;
        break;
      case Step::kValueQualifiers:
        if (LeftOut(*action, *value) || (quick && TakeNumber(chunk_, *value, &found->qualifiers)))
          continue;
        break;
      case Step::kValueLevel:
        if (LeftOut(*action, *value) || (quick && TakeNumber(chunk_, *value, &found->level)))
          continue;
        break;
      case Step::kValueTask:
        if (LeftOut(*action, *value) || (quick && TakeNumber(chunk_, *value, &found->task)))
          continue;
        break;
      case Step::kValueUser:
        if (LeftOut(*action, *value) || (quick && TakeUser(chunk_, *value, found->event))) continue;
        break;
      case Step::kValueBinary:
        if (LeftOut(*action, *value) || (quick && TakeBinary(chunk_, *value, found->event)))
          continue;
        break;
    }
    if (Damage damage = Combine(chunk_, offset_, plan, *action, values, count, found))
      return damage;
  }
  return kSound;
}

}  // namespace evtx
