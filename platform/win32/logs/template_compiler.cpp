#include "template_compiler.h"

#include <algorithm>
#include <optional>

#include "binxml_format.h"
#include "evtx_format.h"
#include "evtx_record.h"

namespace evtx {
namespace {

using Cursor = ChunkEvents::Cursor;

// The step of an action of one part, a value or a literal text.
Step StepOf(Target target, bool value) {
  switch (target) {
    case Target::kString:
      return value ? Step::kValueString : Step::kTextString;
    case Target::kProviderName:
    case Target::kSourceName:
    case Target::kComputer:
      return value ? Step::kValueName : Step::kTextName;
    default:
      break;
  }
  if (!value) return Step::kOneText;
  switch (target) {
    case Target::kTimeCreated:
      return Step::kValueTime;
    case Target::kEventId:
      return Step::kValueEventId;
    case Target::kQualifiers:
      return Step::kValueQualifiers;
    case Target::kLevel:
      return Step::kValueLevel;
    case Target::kTask:
      return Step::kValueTask;
    case Target::kUser:
      return Step::kValueUser;
    default:  // kBinary, the one target left
      return Step::kValueBinary;
  }
}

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
    body_begin_ = in->at();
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
    const std::uint32_t size = 8 + 2 * (count + 1u);
    const bool in_place = offset == in->at();
    if (in_place && !in->Skip(size)) return unsound_;
    if (plan_->of_chunk) Refer(in_place ? offset - 4 : in->at() - 4, in_place, offset, size);
    *name = names_->At(chunk_, offset);
    return kSound;
  }

  // A name of a kept plan's template, which a template of another chunk
  // must name by the same text, and write in the same place, to share it.
  void Refer(std::uint32_t reference, bool in_place, std::uint32_t offset, std::uint32_t size) {
    const std::uint32_t text_size = size - kNameCountAt;
    // A name used again is mostly one of the last few: a search of them
    // all made a large template's compiling grow with its square.
    const std::size_t searched = std::min<std::size_t>(plan_->references.size(), 32);
    for (std::size_t i = plan_->references.size() - searched; i < plan_->references.size(); ++i) {
      const NameReference& known = plan_->references[i];
      if (known.offset == offset) {
        plan_->references.push_back(
            {reference - body_begin_, in_place, true, offset, known.text_at, text_size});
        return;
      }
    }
    plan_->references.push_back({reference - body_begin_, in_place, false, offset,
                                 static_cast<std::uint32_t>(plan_->names.size()), text_size});
    if (!in_place) plan_->elsewhere.push_back(plan_->references.back());
    plan_->names.append(reinterpret_cast<const char*>(chunk_ + offset + kNameCountAt), text_size);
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
    const bool one_value = count == 1 && parts[0].is_value;
    Action action{target,
                  count != 1 ? Step::kMany : StepOf(target, one_value),
                  count != 0,
                  one_value ? parts[0].value : std::uint16_t{0},
                  section,
                  static_cast<std::uint32_t>(plan_->parts.size()),
                  static_cast<std::uint32_t>(count)};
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
    plan_->actions.push_back({Target::kNested, Step::kNested, false, value, section,
                              static_cast<std::uint32_t>(plan_->parts.size()), 1});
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
  std::uint32_t body_begin_ = 0;     // of the span read
};

}  // namespace

Damage CompileTemplate(const CompiledChunk& where, bool dependency_ids, KnownNames* names,
                       Cursor* in, int section, TemplatePlan* plan,
                       std::vector<PendingPart>* pending) {
  Compiler compiler(where.chunk, where.size, where.offset, where.unsound, dependency_ids, names,
                    plan, pending);
  return compiler.Run(in, section);
}

}  // namespace evtx
