#include "binxml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "evtx_format.h"
#include "evtx_values.h"
#include "log_damage.h"

namespace evtx {
namespace {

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

std::uint8_t Kind(std::uint8_t token) { return static_cast<std::uint8_t>(token & ~kMoreFlag); }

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

std::uint8_t ItemType(std::uint8_t type) { return static_cast<std::uint8_t>(type & ~kTypeArray); }

constexpr int kMaxElementDepth = 32;               // an event's elements nest four deep
constexpr int kMaxFragmentDepth = 4;               // BinXML inside a value inside BinXML...
constexpr std::uint32_t kTemplateHeaderSize = 24;  // next offset, GUID, data size
constexpr std::size_t kSparePlans = 64;            // kept from one chunk for the next
constexpr std::size_t kSpareRoom = 4096;           // bytes of each of a kept plan's parts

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

bool IsName(const unsigned char* name, const char* ascii) {
  const std::uint16_t count = Load16(name + 6);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (ascii[i] == '\0' || Load16(name + 8 + 2 * i) != static_cast<unsigned char>(ascii[i]))
      return false;
  }
  return ascii[count] == '\0';
}

}  // namespace

// The names that fields are found by; every other name is kOther.
enum class Known : std::uint8_t {
  kOther,
  kEvent,
  kSystem,
  kEventData,
  kUserData,
  kBinary,
  kProvider,
  kName,
  kEventSourceName,
  kEventId,
  kQualifiers,
  kTimeCreated,
  kSystemTime,
  kSecurity,
  kUserId,
  kLevel,
  kTask,
  kComputer,
  kLt,
  kGt,
  kAmp,
  kQuot,
  kApos,
};

// What the names at offsets of the chunk are, learned at the first
// reference to each: a chunk's templates name the same few dozen names
// over and over, each by the offset of its one copy. Comparing each
// reference instead cost 137 more instructions per record walked.
struct KnownNames {
  static constexpr std::size_t kSlots = 256;
  std::uint32_t offsets[kSlots] = {};  // 0 for none: no name lies in the chunk's header
  Known known[kSlots] = {};

  void Clear() { std::fill(offsets, offsets + kSlots, 0u); }

  // `at` is a name's offset in the chunk, checked to hold the whole name.
  Known At(const unsigned char* chunk, std::uint32_t at) {
    const std::size_t slot = static_cast<std::uint32_t>(at * 2654435761u) >> 24;
    if (offsets[slot] != at) {
      offsets[slot] = at;
      known[slot] = Classify(chunk + at);
    }
    return known[slot];
  }

  static Known Classify(const unsigned char* name) {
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

// A field and the parts [first_part, first_part + part_count) of the plan
// that make it. A kNested action has one part: the value whose BinXML is
// read as lying in `section`.
struct Action {
  Target target;
  int section;
  std::uint32_t first_part;
  std::uint32_t part_count;
  bool all_optional;  // every part is an optional value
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

struct TemplatePlan {
  bool of_chunk = false;            // kept while the chunk is: not an event's own elements
  std::uint32_t values_needed = 0;  // one past the highest value it substitutes
  std::string texts;                // the literal text, already in the ANSI code page
  std::vector<Part> parts;
  std::vector<Action> actions;
};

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

// What an event's fields are found to be, before they become a record's.
struct ChunkEvents::Collected {
  // The provider's name, the source's when the event names none.
  TextView provider;
  // The texts that the names' views, above and in the event, show when
  // they show none of a plan's.
  std::string provider_text;
  std::string source_text;
  std::string computer_text;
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

namespace {

using Cursor = ChunkEvents::Cursor;
using Value = ChunkEvents::Value;

// Reads a template's (or an event's own) BinXML once into a plan.
class Compiler {
 public:
  // `pending` holds the parts of the elements being read, each element's
  // above its parent's; what a damaged template left there is dropped.
  // `unsound` is the verdict on BinXML that does not add up, where no
  // check says more.
  Compiler(const unsigned char* chunk, std::uint32_t chunk_size, std::uint32_t offset,
           Damage unsound, bool dependency_ids, KnownNames* names, TemplatePlan* plan,
           std::vector<PendingPart>* pending)
      : chunk_(chunk),
        size_(chunk_size),
        offset_(offset),
        unsound_(unsound),
        dependency_ids_(dependency_ids),
        names_(names),
        plan_(plan),
        pending_(pending) {
    pending_->clear();
  }

  // The elements up to the end of the span or the end-of-file token.
  Damage Run(Cursor* in, int section) {
    const Damage damage = Elements(in, section);
    plan_->values_needed = std::max(plan_->values_needed, values_needed_);
    return damage;
  }

 private:
  Damage Elements(Cursor* in, int section) {
    std::uint8_t token = 0;
    while (in->Peek(&token)) {
      switch (Kind(token)) {
        case kEndOfFile:
          return in->Skip(1) ? kSound : unsound_;
        case kFragmentHeader:
          if (!in->Skip(4)) return unsound_;
          break;
        case kPiTarget:
        case kPiData:
          if (Damage damage = SkipPi(in)) return damage;
          break;
        case kOpenStart: {
          Known name = Known::kOther;
          if (Damage damage = Element(in, section, 0, &name)) return damage;
          section = After(section, name);
          break;
        }
        default:
          return Damaged("BinXML: a token no template holds", offset_ + in->at());
      }
    }
    return kSound;
  }

  // The name an element, attribute or entity names: at an offset in the
  // chunk, and when that is where the reading is, right here.
  Damage Name(Cursor* in, Known* name) {
    std::uint32_t offset = 0;
    if (!in->Dword(&offset)) return Damaged("BinXML: runs past its record", offset_ + in->at());
    if (offset < kChunkHeaderSize || offset > size_ || size_ - offset < 8 ||
        (size_ - offset - 8) / 2 < Load16(chunk_ + offset + 6) + 1u) {
      return Damaged("BinXML: a name outside the chunk", offset_ + in->at() - 4);
    }
    const std::uint16_t count = Load16(chunk_ + offset + 6);
    if (offset == in->at() && !in->Skip(8 + 2 * (count + 1u))) return unsound_;
    *name = names_->At(chunk_, offset);
    return kSound;
  }

  Damage SkipPi(Cursor* in) {
    std::uint8_t token = 0;
    std::uint16_t count = 0;
    Known name = Known::kOther;
    if (!in->Byte(&token)) return unsound_;
    if (token == kPiTarget) return Name(in, &name);
    return in->Word(&count) && in->Skip(2u * count) ? kSound : unsound_;
  }

  void Literal(const unsigned char* units, std::uint32_t count, std::vector<PendingPart>* parts) {
    parts->push_back({false, false, 0, units, count});
  }

  // One piece of content or of an attribute's value. *nested is set to the
  // value's index when the piece is BinXML of the event's.
  Damage Piece(Cursor* in, std::vector<PendingPart>* parts, std::optional<std::uint16_t>* nested) {
    std::uint8_t token = 0;
    std::uint8_t type = 0;
    std::uint16_t count = 0;
    if (!in->Byte(&token)) return unsound_;
    switch (Kind(token)) {
      case kValueText:
      case kCdata: {
        if ((Kind(token)) == kValueText && (!in->Byte(&type) || type != kTypeString))
          return unsound_;
        const std::uint32_t at = in->at();
        if (!in->Word(&count) || !in->Skip(2u * count)) return unsound_;
        Literal(chunk_ + at + 2, count, parts);
        return kSound;
      }
      case kCharRef: {
        const std::uint32_t at = in->at();
        if (!in->Word(&count)) return unsound_;
        Literal(chunk_ + at, 1, parts);
        return kSound;
      }
      case kEntityRef: {
        Known name = Known::kOther;
        if (Damage damage = Name(in, &name)) return damage;
        static const struct {
          Known name;
          unsigned char unit[2];
        } kEntities[] = {{Known::kLt, {'<', 0}},
                         {Known::kGt, {'>', 0}},
                         {Known::kAmp, {'&', 0}},
                         {Known::kQuot, {'"', 0}},
                         {Known::kApos, {'\'', 0}}};
        for (const auto& entity : kEntities) {
          if (name == entity.name) {
            Literal(entity.unit, 1, parts);
            return kSound;
          }
        }
        return unsound_;
      }
      case kSubstitution:
      case kOptionalSubstitution: {
        std::uint16_t index = 0;
        if (!in->Word(&index) || !in->Byte(&type)) return unsound_;
        if (index >= values_needed_) values_needed_ = index + 1u;
        if (ItemType(type) == kTypeBinXml) {
          *nested = index;
        } else {
          parts->push_back({true, (Kind(token)) == kOptionalSubstitution, index, nullptr, 0});
        }
        return kSound;
      }
      default:
        return unsound_;
    }
  }

  // An action of the pending parts from `from` on.
  void Emit(Target target, int section, std::size_t from) {
    const PendingPart* parts = pending_->data() + from;
    const std::size_t count = pending_->size() - from;
    Action action{target, section, static_cast<std::uint32_t>(plan_->parts.size()),
                  static_cast<std::uint32_t>(count), count != 0};
    for (std::size_t i = 0; i < count; ++i) {
      action.all_optional &= parts[i].optional;
      const std::size_t start = plan_->texts.size();
      if (!parts[i].is_value)
        AppendAnsi(parts[i].units, parts[i].count, &plan_->texts, Nul::kDropped);
      plan_->parts.push_back({parts[i].is_value, parts[i].optional, parts[i].value,
                              static_cast<std::uint32_t>(start),
                              static_cast<std::uint32_t>(plan_->texts.size() - start)});
    }
    plan_->actions.push_back(action);
  }

  // An action that reads the BinXML of value `value` as lying in `section`.
  void EmitNested(std::uint16_t value, int section) {
    plan_->actions.push_back(
        {Target::kNested, section, static_cast<std::uint32_t>(plan_->parts.size()), 1, false});
    plan_->parts.push_back({true, false, value, 0, 0});
  }

  // The field an attribute of an element of the System part fills.
  static bool AttributeTarget(Known element, Known attribute, Target* target) {
    static const struct {
      Known element;
      Known attribute;
      Target target;
    } kAttributes[] = {
        {Known::kProvider, Known::kName, Target::kProviderName},
        {Known::kProvider, Known::kEventSourceName, Target::kSourceName},
        {Known::kEventId, Known::kQualifiers, Target::kQualifiers},
        {Known::kTimeCreated, Known::kSystemTime, Target::kTimeCreated},
        {Known::kSecurity, Known::kUserId, Target::kUser},
    };
    for (const auto& a : kAttributes) {
      if (element == a.element && attribute == a.attribute) {
        *target = a.target;
        return true;
      }
    }
    return false;
  }

  static bool ContentTarget(Known element, Target* target) {
    static const struct {
      Known element;
      Target target;
    } kContents[] = {{Known::kEventId, Target::kEventId},
                     {Known::kLevel, Target::kLevel},
                     {Known::kTask, Target::kTask},
                     {Known::kComputer, Target::kComputer}};
    for (const auto& c : kContents) {
      if (element == c.element) {
        *target = c.target;
        return true;
      }
    }
    return false;
  }

  // The section an element named `name` opens where it lies in `section`.
  // The record's System values come only from where Windows puts them:
  // the first System child of the event's root Event element.
  static int Inside(int section, Known name) {
    if (section == kSystem || section == kEventData || section == kUserData) return section;
    if (name == Known::kEventData) return kEventData;
    if (name == Known::kUserData) return kUserData;
    if (section == kOutside && name == Known::kEvent) return kEvent;
    if (section == kEvent && name == Known::kSystem) return kSystem;
    return kElsewhere;
  }

  // Where the next sibling of an element named `name` lies: after the
  // Event element's System child, another System is none of its own.
  static int After(int section, Known name) {
    return section == kEvent && name == Known::kSystem ? kEventRest : section;
  }

  // An element, from its open-start token to its end. `section` is where
  // it lies; its children lie in the section it opens. Sets *opened to its
  // name.
  Damage Element(Cursor* in, int section, int depth, Known* opened) {
    std::uint8_t token = 0;
    Known name = Known::kOther;
    if (depth >= kMaxElementDepth)
      return Damaged("BinXML: elements nested deeper than any event's", offset_ + in->at());
    if (!in->Byte(&token) || (dependency_ids_ && !in->Skip(2)) || !in->Skip(4)) return unsound_;
    if (Damage damage = Name(in, &name)) return damage;
    *opened = name;
    int inside = Inside(section, name);
    const bool data = section == kEventData || section == kUserData;
    bool attribute_strings = false;

    // This element's parts, above its parent's.
    const std::size_t base = pending_->size();
    std::optional<std::uint16_t> nested;
    if ((token & kMoreFlag) != 0) {
      std::uint32_t size = 0;
      if (!in->Dword(&size) || !in->Has(size)) return unsound_;
      Cursor list(chunk_, in->at(), in->at() + size);
      in->Skip(size);
      std::uint8_t next = 0;
      while (list.Byte(&next)) {
        Known attribute = Known::kOther;
        if ((Kind(next)) != kAttribute) return unsound_;
        if (Damage damage = Name(&list, &attribute)) return damage;
        pending_->resize(base);
        while (list.Peek(&next) && (Kind(next)) != kAttribute) {
          if (Damage damage = Piece(&list, pending_, &nested)) return damage;
          if (nested) return unsound_;
        }
        Target target = Target::kString;
        if (section == kSystem && AttributeTarget(name, attribute, &target))
          Emit(target, section, base);
        // What an event's own values put in an attribute of its user data
        // is one of its strings.
        bool substituted = false;
        for (std::size_t i = base; i < pending_->size(); ++i)
          substituted |= (*pending_)[i].is_value;
        if (section == kUserData && substituted) {
          Emit(Target::kString, section, base);
          attribute_strings = true;
        }
      }
    }
    if (!in->Byte(&token)) return unsound_;
    pending_->resize(base);
    bool has_children = false;
    if (token == kCloseStart) {
      for (;;) {
        if (!in->Peek(&token)) return unsound_;
        const std::uint8_t kind = Kind(token);
        if (kind == kEndElement) {
          in->Skip(1);
          break;
        }
        if (kind == kOpenStart) {
          has_children = true;
          Known child = Known::kOther;
          if (Damage damage = Element(in, inside, depth + 1, &child)) return damage;
          inside = After(inside, child);
        } else if (kind == kPiTarget || kind == kPiData) {
          if (Damage damage = SkipPi(in)) return damage;
        } else {
          if (Damage damage = Piece(in, pending_, &nested)) return damage;
          if (nested) {
            has_children = true;
            EmitNested(*nested, inside);
            nested.reset();
          }
        }
      }
    } else if (token != kCloseEmpty) {
      return unsound_;
    }

    Target target = Target::kString;
    if (section == kSystem && ContentTarget(name, &target)) Emit(target, section, base);
    if (data && !has_children && !(attribute_strings && pending_->size() == base)) {
      const bool binary = section == kEventData && name == Known::kBinary;
      Emit(binary ? Target::kBinary : Target::kString, section, base);
    }
    pending_->resize(base);
    return kSound;
  }

  const unsigned char* chunk_;
  std::uint32_t size_;
  std::uint32_t offset_;
  Damage unsound_;
  bool dependency_ids_;
  KnownNames* names_;
  TemplatePlan* plan_;
  std::vector<PendingPart>* pending_;
  std::uint32_t values_needed_ = 0;  // one past the highest value substituted
};

void AppendHex(const unsigned char* bytes, std::uint32_t count, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (std::uint32_t i = 0; i < count; ++i) {
    out->push_back(kDigits[bytes[i] >> 4]);
    out->push_back(kDigits[bytes[i] & 0xF]);
  }
}

std::int64_t Signed(std::uint64_t value, std::uint32_t size) {
  const unsigned shift = 64 - 8 * size;
  return static_cast<std::int64_t>(value << shift) >> shift;
}

std::uint64_t Unsigned(const unsigned char* bytes, std::uint32_t size) {
  switch (size) {
    case 1:
      return bytes[0];
    case 2:
      return Load16(bytes);
    case 4:
      return Load32(bytes);
    case 8:
      return Load64(bytes);
    default:
      break;
  }
  std::uint64_t value = 0;
  for (std::uint32_t i = size; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

void AppendDecimal(std::uint64_t value, bool negative, std::string* out) {
  char digits[24];
  char* at = digits + sizeof digits;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (negative) *--at = '-';
  out->append(at, static_cast<std::size_t>(digits + sizeof digits - at));
}

// The size of one item of a value type, 0 for types of any size.
std::uint32_t ItemSize(std::uint8_t type) {
  switch (type) {
    case 0x03:
    case 0x04:
      return 1;
    case 0x05:
    case 0x06:
      return 2;
    case 0x07:
    case 0x08:
    case 0x0B:
    case 0x0D:
    case 0x14:
      return 4;
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x11:
    case 0x15:
      return 8;
    case 0x0F:
    case 0x12:
      return 16;
    default:
      return 0;
  }
}

// "2012-04-06T19:12:08.123456700Z" for a FILETIME, as the event's XML shows it.
void AppendFiletime(std::uint64_t filetime, std::string* out) {
  const std::uint64_t seconds = filetime / 10000000;
  // Civil date from days since 1 March of the year 0, proleptic Gregorian.
  const std::int64_t days = static_cast<std::int64_t>(seconds / 86400) - 134774 + 719468;
  const std::int64_t era = days / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
  const unsigned in_day = static_cast<unsigned>(seconds % 86400);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02u.%07u00Z",
                static_cast<long long>(year), month, day, in_day / 3600, in_day / 60 % 60,
                in_day % 60, static_cast<unsigned>(filetime % 10000000));
  out->append(text);
}

// One item of a value as text, as the event's XML shows it.
void AppendItem(std::uint8_t type, const unsigned char* bytes, std::uint32_t size,
                std::string* out) {
  char text[96];
  const std::uint64_t value = Unsigned(bytes, size < 8 ? size : 8);
  switch (type) {
    case 0x03:
    case 0x05:
    case 0x07:
    case 0x09: {
      const std::int64_t number = Signed(value, size);
      AppendDecimal(
          number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number),
          number < 0, out);
      return;
    }
    case 0x04:
    case 0x06:
    case 0x08:
    case 0x0A:
      AppendDecimal(value, false, out);
      return;
    case 0x0B: {
      float real = 0;
      std::memcpy(&real, bytes, 4);
      std::snprintf(text, sizeof text, "%g", static_cast<double>(real));
      break;
    }
    case 0x0C: {
      double real = 0;
      std::memcpy(&real, bytes, 8);
      std::snprintf(text, sizeof text, "%g", real);
      break;
    }
    case 0x0D:
      out->append(value != 0 ? "true" : "false");
      return;
    case 0x0F:
      std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                    Load32(bytes), Load16(bytes + 4), Load16(bytes + 6), bytes[8], bytes[9],
                    bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
      break;
    case 0x10:
    case 0x14:
    case 0x15:
      std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(2 * size),
                    static_cast<unsigned long long>(value));
      break;
    case kTypeFiletime:
      AppendFiletime(value, out);
      return;
    case kTypeSystemtime:
      std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", Load16(bytes),
                    Load16(bytes + 2), Load16(bytes + 6), Load16(bytes + 8), Load16(bytes + 10),
                    Load16(bytes + 12), Load16(bytes + 14));
      break;
    default:
      return;
  }
  out->append(text);
}

bool IsSid(const unsigned char* bytes, std::uint32_t size) {
  return size >= 8 && size == 8 + 4u * bytes[1];
}

void AppendSid(const unsigned char* bytes, std::string* out) {
  out->append("S-");
  AppendDecimal(bytes[0], false, out);
  out->push_back('-');
  std::uint64_t authority = 0;  // big-endian, unlike the rest
  for (int i = 2; i < 8; ++i) authority = authority << 8 | bytes[i];
  AppendDecimal(authority, false, out);
  for (std::uint32_t i = 0; i < bytes[1]; ++i) {
    out->push_back('-');
    AppendDecimal(Load32(bytes + 8 + 4 * i), false, out);
  }
}

// A value as ANSI text; false when its size does not fit its type. The
// strings of an array are kept apart by NULs.
bool AppendValue(const unsigned char* chunk, const Value& value, std::string* out) {
  const unsigned char* bytes = chunk + value.at;
  const std::uint8_t type = ItemType(value.type);
  switch (type) {
    case kTypeNull:
      return true;
    case kTypeString:
      if ((value.type & kTypeArray) == 0) {
        AppendAnsi(bytes, value.size / 2, out);
      } else {
        AppendAnsi(bytes, value.size / 2, out, Nul::kKept);
      }
      return true;
    case kTypeAnsiString:
      for (std::uint32_t i = 0; i < value.size; ++i) {
        const unsigned char unit[2] = {bytes[i], 0};
        if (bytes[i] == 0) {
          out->push_back('\0');
        } else {
          AppendAnsi(unit, 1, out);
        }
      }
      return true;
    case kTypeBinary:
      AppendHex(bytes, value.size, out);
      return true;
    case kTypeSid:
      if (!IsSid(bytes, value.size)) return false;
      AppendSid(bytes, out);
      return true;
    case 0x10:
      break;
    default:
      if (ItemSize(type) == 0) return false;
      break;
  }
  const std::uint32_t item =
      type == 0x10
          ? ((value.size == 4 || value.size == 8) && (value.type & kTypeArray) == 0 ? value.size
                                                                                    : 0)
          : ItemSize(type);
  if (item == 0 || value.size % item != 0 || ((value.type & kTypeArray) == 0 && value.size != item))
    return false;
  for (std::uint32_t at = 0; at < value.size; at += item) {
    if (at != 0) out->push_back(',');
    AppendItem(type, bytes + at, item, out);
  }
  return true;
}

std::uint32_t Decimal(const std::string& text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFFFFFF) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Each level of nesting keeps its values while the levels inside it are read.
ChunkEvents::ChunkEvents(Evaluation evaluation)
    : quick_(evaluation == Evaluation::kQuickWhereItCan),
      names_(new KnownNames),
      found_(new Collected),
      values_(kMaxFragmentDepth + 1) {}
ChunkEvents::~ChunkEvents() = default;

void ChunkEvents::StartChunk(const unsigned char* chunk, std::uint32_t size, std::uint32_t offset) {
  chunk_ = chunk;
  size_ = size;
  offset_ = offset;
  // The plans' room is kept for the next chunk's, which are mostly alike
  // (54 instructions per record walked); not more than a System log's
  // chunk uses, nor a plan grown large.
  for (auto& entry : plans_) {
    const TemplatePlan& plan = *entry.second;
    if (spare_plans_.size() < kSparePlans && plan.texts.capacity() <= kSpareRoom &&
        plan.parts.capacity() <= kSpareRoom / sizeof(Part) &&
        plan.actions.capacity() <= kSpareRoom / sizeof(Action)) {
      spare_plans_.push_back(std::move(entry.second));
    }
  }
  plans_.clear();
  names_->Clear();
}

Damage ChunkEvents::Read(std::uint32_t begin, std::uint32_t end, EventFields* event) {
  Collected& found = *found_;
  found.provider = TextView();
  found.event_id = found.qualifiers = found.level = found.task = 0;
  found.has_time = false;
  found.event = event;
  event->source = event->computer = TextView();
  event->sid = event->data = nullptr;
  event->sid_size = event->data_size = 0;
  event->strings.clear();
  event->string_count = 0;
  event_begin_ = begin;
  Cursor in(chunk_, begin, end);
  if (Damage damage = Fragment(&in, kOutside, 0, &found)) return damage;
  if (!found.has_time) return Damaged("event: no creation time", offset_ + begin);
  if (event->source.size == 0) event->source = found.provider;
  event->event_id = found.qualifiers << 16 | (found.event_id & 0xFFFF);
  event->event_type = EventTypeForLevel(static_cast<std::uint8_t>(found.level));
  event->category = static_cast<std::uint16_t>(found.task);
  event->time_generated = found.time_created;
  if (!event->has_time_written) event->time_written = event->time_generated;
  return kSound;
}

Damage ChunkEvents::Unsound() const {
  return Damaged("record's BinXML does not add up", offset_ + event_begin_ - kRecordHeaderSize);
}

Damage ChunkEvents::Fragment(Cursor* in, int section, int depth, Collected* found) {
  if (depth > kMaxFragmentDepth)
    return Damaged("BinXML: values nested deeper than any event's", offset_ + in->at());
  std::uint8_t token = 0;
  while (in->Peek(&token)) {
    if (token == kFragmentHeader) {
      if (!in->Skip(4)) return Unsound();
    } else if (token == kTemplateInstance) {
      if (Damage damage = Instance(in, section, depth, found)) return damage;
    } else if (token == kEndOfFile) {
      return kSound;
    } else if ((Kind(token)) == kOpenStart) {
      return OwnElements(in, section, depth, found);
    } else {
      return Damaged("BinXML: a token no event holds", offset_ + in->at());
    }
  }
  return kSound;
}

// An event without a template: its own elements, read as a template with
// no values. Elements inside a value carry no dependency word; an event's
// own may (as a template's do) or not (as forwarded events are written):
// without one, the first element's name follows it at once, as the first
// use of a name in a chunk does. Kept out of Fragment, which reads every
// event: inlined there it made each 60 instructions dearer.
Damage ChunkEvents::OwnElements(Cursor* in, int section, int depth, Collected* found) {
  const std::uint32_t at = in->at();
  const bool inline_without = in->Has(9) && Load32(chunk_ + at + 5) == at + 9;
  TemplatePlan plan;
  Compiler compiler(chunk_, size_, offset_, Unsound(), depth == 0 && !inline_without, names_.get(),
                    &plan, &pending_parts_);
  if (Damage damage = compiler.Run(in, section)) return damage;
  return Evaluate(plan, nullptr, 0, depth, found);
}

Damage ChunkEvents::PlanAt(std::uint32_t definition, std::uint32_t size, int section,
                           const TemplatePlan** plan) {
  const std::uint64_t key =
      static_cast<std::uint64_t>(definition) << 8 | static_cast<unsigned>(section);
  auto found = plans_.find(key);
  if (found == plans_.end()) return NewPlan(definition, size, section, key, plan);
  *plan = found->second.get();
  return kSound;
}

// Kept out of PlanAt, which every event calls: inlined there, the
// compiler's registers cost each call 11 instructions.
Damage ChunkEvents::NewPlan(std::uint32_t definition, std::uint32_t size, int section,
                            std::uint64_t key, const TemplatePlan** made) {
  std::unique_ptr<TemplatePlan> plan;
  if (spare_plans_.empty()) {
    plan.reset(new TemplatePlan);
    // Room for what a System log's templates hold, taken at once.
    plan->parts.reserve(32);
    plan->actions.reserve(32);
  } else {
    plan = std::move(spare_plans_.back());
    spare_plans_.pop_back();
    plan->texts.clear();
    plan->parts.clear();
    plan->actions.clear();
    plan->values_needed = 0;
  }
  Compiler compiler(chunk_, size_, offset_, Unsound(), true, names_.get(), plan.get(),
                    &pending_parts_);
  Cursor in(chunk_, definition + kTemplateHeaderSize, definition + kTemplateHeaderSize + size);
  // A template instance inside a template is refused with the other
  // tokens a template cannot hold: one that named itself would never end.
  if (Damage damage = compiler.Run(&in, section)) return damage;
  plan->of_chunk = true;
  *made = (plans_[key] = std::move(plan)).get();
  return kSound;
}

Damage ChunkEvents::Instance(Cursor* in, int section, int depth, Collected* found) {
  std::uint32_t definition = 0;
  if (!in->Skip(1 + 1 + 4) || !in->Dword(&definition)) {
    return Damaged("BinXML: template instance runs past its record", offset_ + in->at());
  }
  if (definition < kChunkHeaderSize || definition > size_ ||
      size_ - definition < kTemplateHeaderSize ||
      Load32(chunk_ + definition + 20) > size_ - definition - kTemplateHeaderSize) {
    return Damaged("BinXML: template outside the chunk", offset_ + in->at() - 4);
  }
  const std::uint32_t size = Load32(chunk_ + definition + 20);
  // The first event to use a template carries its definition here.
  if (definition == in->at() && !in->Skip(kTemplateHeaderSize + size)) return Unsound();
  const TemplatePlan* plan = nullptr;
  if (Damage damage = PlanAt(definition, size, section, &plan)) return damage;

  std::uint32_t count = 0;
  if (!in->Dword(&count) || count > (in->end() - in->at()) / 4) {
    return Damaged("BinXML: template values run past their record", offset_ + in->at());
  }
  std::vector<Value>& kept = values_[static_cast<std::size_t>(depth)];
  if (kept.size() < count) kept.resize(count);
  // Held in locals: the texts written below are chars, which the compiler
  // must assume could change the vector's own fields.
  Value* values = kept.data();
  // Each value's size and type, four bytes each, checked to fit above.
  const unsigned char* descriptors = chunk_ + in->at();
  std::uint32_t at = in->at() + 4 * count;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t value_size = Load16(descriptors + 4 * i);
    values[i] = {descriptors[4 * i + 2], value_size, at};
    at += value_size;
  }
  if (at > in->end())
    return Damaged("BinXML: template values run past their record", offset_ + in->at());
  in->Skip(at - in->at());
  return Evaluate(*plan, values, count, depth, found);
}

namespace {

using Collected = ChunkEvents::Collected;

constexpr Value kAbsent = {kTypeNull, 0, 0};

const Value& ValueOf(const Part& part, const Value* values, std::uint32_t count) {
  return part.value < count ? values[part.value] : kAbsent;
}

void Show(const std::string& text, TextView* name) {
  name->data = text.data();
  name->size = text.size();
}

// A field that is a name: the provider's, the source's or the computer's.
struct NameField {
  TextView* view;    // where the event finds it
  std::string* own;  // its text, when the view shows none of a plan's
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
// Returns the damage it finds. Kept out of the loop over a
// plan's actions: inlined there, it cost 124 instructions per record walked.
[[gnu::noinline]] Damage Combine(const unsigned char* chunk, std::uint32_t offset,
                                 const TemplatePlan& plan, const Action& action,
                                 const Value* values, std::uint32_t count, Collected* found) {
  EventFields* event = found->event;
  const Part* parts = plan.parts.data() + action.first_part;
  const Value* single =
      action.part_count == 1 && parts[0].is_value ? &ValueOf(parts[0], values, count) : nullptr;
  if (action.target == Target::kString && StringsFull(*event)) return kSound;
  const NameField name = NameFieldOf(action.target, found);
  std::string* text = name.own != nullptr ? name.own : &found->text;
  text->clear();
  for (std::uint32_t i = 0; i < action.part_count; ++i) {
    const Part& part = parts[i];
    if (!part.is_value) {
      text->append(plan.texts.data() + part.text_at, part.text_length);
    } else if (!AppendValue(chunk, ValueOf(part, values, count), text)) {
      return Damaged("BinXML: a value whose size does not fit its type",
                     offset + ValueOf(part, values, count).at);
    }
  }

  if (name.view != nullptr) {
    Show(*text, name.view);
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
// it: literal text of a plan that the chunk keeps, pointed to, or a value
// taken as it is (a string, a FILETIME or SYSTEMTIME, an unsigned number
// of up to 32 bits, a security identifier, binary data). It takes only
// what it reads as Combine would and leaves the rest, damage included, to
// Combine (a test holds the two to the same records). On the 20 MB log of
// bench/RESULTS.md, per record walked: 2,802 instructions with it, 11,899
// with Combine alone (callgrind); `uptime /s FAR` 28 ms against 75 ms.
bool TakeOnePart(const unsigned char* chunk, const TemplatePlan& plan, Target target,
                 const Part& part, const Value* values, std::uint32_t count, Collected* found) {
  EventFields* event = found->event;
  if (!part.is_value) {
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
  const Value& value = ValueOf(part, values, count);
  const unsigned char* bytes = chunk + value.at;
  switch (target) {
    case Target::kString:
      if (value.type != kTypeString) return false;
      if (StringsFull(*event)) return true;
      AppendAnsi(bytes, value.size / 2, &event->strings);
      EndString(event);
      return true;
    case Target::kProviderName:
    case Target::kSourceName:
    case Target::kComputer: {
      if (value.type != kTypeString) return false;
      const NameField name = NameFieldOf(target, found);
      name.own->clear();
      AppendAnsi(bytes, value.size / 2, name.own);
      Show(*name.own, name.view);
      return true;
    }
    case Target::kTimeCreated: {
      std::uint32_t seconds = 0;
      const bool held = value.type == kTypeFiletime && value.size == 8
                            ? SecondsFromFiletime(Load64(bytes), &seconds)
                        : value.type == kTypeSystemtime && value.size == 16
                            ? SecondsFromSystemTime(bytes, &seconds)
                            : false;
      if (!held) return false;
      found->time_created = seconds;
      found->has_time = true;
      return true;
    }
    case Target::kEventId:
    case Target::kQualifiers:
    case Target::kLevel:
    case Target::kTask: {
      // The unsigned types of 8, 16 and 32 bits.
      std::uint32_t* number = NumberFieldOf(target, found);
      if (value.type == 0x04 && value.size == 1) {
        *number = bytes[0];
      } else if (value.type == 0x06 && value.size == 2) {
        *number = Load16(bytes);
      } else if (value.type == 0x08 && value.size == 4) {
        *number = Load32(bytes);
      } else {
        return false;
      }
      return true;
    }
    case Target::kUser:
      // Windows' security identifiers have at most 15 sub-authorities; the
      // text of a longer one is no identifier to Combine.
      if (value.type != kTypeSid || !IsSid(bytes, value.size) || bytes[1] > 15) return false;
      event->sid = bytes;
      event->sid_size = value.size;
      return true;
    case Target::kBinary:
      if (value.type != kTypeBinary) return false;
      event->data = bytes;
      event->data_size = value.size;
      return true;
    default:
      return false;
  }
}

}  // namespace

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
  for (const Action* action = plan.actions.data(); action != end; ++action) {
    const Part* first = parts + action->first_part;
    if (action->target == Target::kNested) {
      const Value& value = ValueOf(*first, values, count);
      if (value.type == kTypeNull) continue;
      if (value.type != kTypeBinXml)
        return Damaged("BinXML: a value of elements that is no BinXML", offset_ + value.at);
      Cursor nested(chunk_, value.at, value.at + value.size);
      if (Damage damage = Fragment(&nested, action->section, depth + 1, found)) return damage;
      continue;
    }
    if (action->all_optional && LeftOut(*action, first, values, count)) continue;
    if (quick && action->part_count == 1 &&
        TakeOnePart(chunk_, plan, action->target, *first, values, count, found)) {
      continue;
    }
    if (Damage damage = Combine(chunk_, offset_, plan, *action, values, count, found))
      return damage;
  }
  return kSound;
}

}  // namespace evtx
