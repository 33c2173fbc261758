#include "binxml.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "binxml_format.h"
#include "binxml_names.h"
#include "event_fields.h"
#include "template_compiler.h"
#include "evtx_format.h"
#include "evtx_values.h"
#include "template_plan.h"

namespace evtx {
namespace {

// Plans kept from chunk to chunk, each of at most kPlanRoom bytes: more
// templates than a log's chunks use in turn, and together a small part of
// the walk's memory.
constexpr std::size_t kKeptPlans = 128;
constexpr std::size_t kSparePlans = 64;  // their room kept for new plans
constexpr std::size_t kPlanRoom = 12 * 1024;

bool Small(const TemplatePlan& plan) {
  return plan.texts.capacity() + plan.body.capacity() + plan.names.capacity() +
             (plan.references.capacity() + plan.elsewhere.capacity()) * sizeof(NameReference) +
             plan.parts.capacity() * sizeof(Part) + plan.actions.capacity() * sizeof(Action) <=
         kPlanRoom;
}

std::uint64_t Word(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A template's spans between names and its names' texts are mostly a few
// dozen bytes, which a call to memcmp each cost more to compare than the
// comparison itself (bench/RESULTS.md).
bool SameBytes(const unsigned char* a, const unsigned char* b, std::uint32_t size) {
  if (size > 64) return std::memcmp(a, b, size) == 0;
  if (size < 8) {
    for (std::uint32_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  for (std::uint32_t i = 0; i + 8 < size; i += 8) {
    if (Word(a + i) != Word(b + i)) return false;
  }
  return Word(a + size - 8) == Word(b + size - 8);
}

// Whether the name at `offset` lies in the chunk of `size` bytes as the
// compiler requires and has the text of `name` in `plan`.
bool SameName(const unsigned char* chunk, std::uint32_t size, const TemplatePlan& plan,
              const NameReference& name, std::uint32_t offset) {
  if (offset < kChunkHeaderSize || offset > size || size - offset < 8 ||
      (size - offset - 8) / 2 < Load16(chunk + offset + kNameCountAt) + 1u) {
    return false;
  }
  return 2 * (Load16(chunk + offset + kNameCountAt) + 2u) == name.text_size &&
         SameBytes(chunk + offset + kNameCountAt,
                   reinterpret_cast<const unsigned char*>(plan.names.data()) + name.text_at,
                   name.text_size);
}

// The values whose descriptors (four bytes each) are at `descriptors`, the
// first lying at `at`, each after the one before it. Returns where the
// last ends. Four at a time where it can: one at a time, this was a tenth
// of a record's cost (bench/RESULTS.md).
std::uint32_t ReadValues(const unsigned char* descriptors, std::uint32_t count, std::uint32_t at,
                         ChunkEvents::Value* values) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  static_assert(sizeof(ChunkEvents::Value) == 8 && offsetof(ChunkEvents::Value, type) == 2 &&
                    offsetof(ChunkEvents::Value, at) == 4,
                "a value is its descriptor, then where it lies");
  // No sum overflows: a chunk holds at most 16,384 descriptors.
  __m128i base = _mm_set1_epi32(static_cast<int>(at));
  for (; count - i >= 4; i += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(descriptors + 4 * i));
    const __m128i sizes = _mm_and_si128(four, _mm_set1_epi32(0xFFFF));
    __m128i ends = _mm_add_epi32(sizes, _mm_slli_si128(sizes, 4));
    ends = _mm_add_epi32(ends, _mm_slli_si128(ends, 8));
    const __m128i starts = _mm_add_epi32(base, _mm_sub_epi32(ends, sizes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i), _mm_unpacklo_epi32(four, starts));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i + 2), _mm_unpackhi_epi32(four, starts));
    base = _mm_add_epi32(base, _mm_shuffle_epi32(ends, 0xFF));
  }
  at = static_cast<std::uint32_t>(_mm_cvtsi128_si32(base));
#endif
  for (; i < count; ++i) {
    const std::uint16_t size = Load16(descriptors + 4 * i);
    values[i] = {size, descriptors[4 * i + 2], at};
    at += size;
  }
  return at;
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
  for (std::unique_ptr<TemplatePlan>& plan : chunk_only_plans_) Spare(std::move(plan));
  chunk_only_plans_.clear();
  if (plans_.size() > kKeptPlans) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> by_use;  // last chunk, meaning
    by_use.reserve(plans_.size());
    for (const auto& entry : plans_) by_use.emplace_back(entry.second->sound_in, entry.first);
    const auto kept = by_use.end() - kKeptPlans;
    std::nth_element(by_use.begin(), kept, by_use.end());
    for (auto old = by_use.begin(); old != kept; ++old) {
      const auto entry = plans_.find(old->second);
      Spare(std::move(entry->second));
      plans_.erase(entry);
    }
  }
  // Cleared as bytes: filled entry by entry, the tables cost more than the
  // rest of a chunk's start.
  static_assert(std::is_trivially_copyable<RecentPlan>::value, "cleared as bytes");
  if (!chunk_plans_.empty()) {  // none before the first plan
    std::memset(static_cast<void*>(chunk_plans_.data()), 0,
                chunk_plans_.size() * sizeof(RecentPlan));
  }
  chunk_plan_count_ = 0;
  ++chunk_number_;
  std::memset(static_cast<void*>(recent_plans_), 0, sizeof recent_plans_);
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
// event: inlined there it made each dearer (bench/RESULTS.md).
Damage ChunkEvents::OwnElements(Cursor* in, int section, int depth, Collected* found) {
  const std::uint32_t at = in->at();
  const bool inline_without = in->Has(9) && Load32(chunk_ + at + 5) == at + 9;
  TemplatePlan plan;
  if (Damage damage =
          CompileTemplate({chunk_, size_, offset_, Unsound()}, depth == 0 && !inline_without,
                          names_.get(), in, section, &plan, &pending_parts_)) {
    return damage;
  }
  return Evaluate(plan, nullptr, 0, depth, found);
}

const TemplatePlan* ChunkEvents::PlanAt(std::uint32_t definition, std::uint32_t size, int section) {
  const std::uint64_t key =
      static_cast<std::uint64_t>(definition) << 8 | static_cast<unsigned>(section);
  // No template lies in the chunk's header, so no key is 0, a slot's none.
  const RecentPlan& recent = recent_plans_[(definition ^ definition >> 8) % kRecentPlans];
  if (recent.key == key) return recent.plan;
  return NewPlan(definition, size, section, key);
}

void ChunkEvents::Spare(std::unique_ptr<TemplatePlan> plan) {
  if (spare_plans_.size() < kSparePlans && Small(*plan)) spare_plans_.push_back(std::move(plan));
}

// The body compared byte for byte but for its names' offsets, and each
// name by what it is; the checks the compiler makes on a name's place are
// made again on this chunk's. Its first bytes, a link to the next name and
// a hash, no plan reads.
bool ChunkEvents::SameMeaning(const TemplatePlan& plan, std::uint32_t definition,
                              std::uint32_t size) const {
  if (plan.body.size() != size) return false;
  const std::uint32_t body = definition + kTemplateHeaderSize;
  const unsigned char* now = chunk_ + body;
  const auto* was = reinterpret_cast<const unsigned char*>(plan.body.data());
  // Where the template lies where it lay and its body is alike whole, its
  // names are at the offsets they were and those written in place alike:
  // one comparison instead of one for each span between names, and each
  // name elsewhere compared once.
  if (definition == plan.definition && std::memcmp(now, was, size) == 0) {
    for (const NameReference& name : plan.elsewhere) {
      if (!SameName(chunk_, size_, plan, name, name.offset)) return false;
    }
    return true;
  }
  std::uint32_t from = 0;
  for (const NameReference& name : plan.references) {
    if (!SameBytes(now + from, was + from, name.at - from)) return false;
    const std::uint32_t offset = Load32(now + name.at);
    if ((offset == body + name.at + 4) != name.in_place ||
        !SameName(chunk_, size_, plan, name, offset))
      return false;
    from = name.at + 4 + (name.in_place ? kNameCountAt + name.text_size : 0);
  }
  return SameBytes(now + from, was + from, size - from);
}

// Kept out of PlanAt, which every event calls: inlined there, the
// registers the compiler saves made each call dearer (bench/RESULTS.md).
const TemplatePlan* ChunkEvents::NewPlan(std::uint32_t definition, std::uint32_t size, int section,
                                         std::uint64_t key) {
  RecentPlan& recent = recent_plans_[(definition ^ definition >> 8) % kRecentPlans];
  RecentPlan& known = ChunkPlan(key);
  if (known.plan == nullptr) {
    known.plan = PlanOf(definition, size, section, &plan_damage_);
    if (known.plan == nullptr) return nullptr;
    known.key = key;
    ++chunk_plan_count_;
  }
  recent = known;
  return known.plan;
}

ChunkEvents::RecentPlan& ChunkEvents::ChunkPlan(std::uint64_t key) {
  if (2 * (chunk_plan_count_ + 1) > chunk_plans_.size()) {
    std::vector<RecentPlan> known(std::max<std::size_t>(64, 2 * chunk_plans_.size()));
    known.swap(chunk_plans_);
    for (const RecentPlan& plan : known) {
      if (plan.plan != nullptr) ChunkPlan(plan.key) = plan;
    }
  }
  const std::size_t mask = chunk_plans_.size() - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (chunk_plans_[slot].plan != nullptr && chunk_plans_[slot].key != key)
    slot = (slot + 1) & mask;
  return chunk_plans_[slot];
}

const TemplatePlan* ChunkEvents::PlanOf(std::uint32_t definition, std::uint32_t size, int section,
                                        Damage* damage) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  const unsigned char* guid = chunk_ + definition + kTemplateGuidAt;
  const std::uint64_t meaning = (Load64(guid) * kMix ^ Load64(guid + 8)) * kMix ^
                                (static_cast<std::uint64_t>(size) << 8 | unsigned(section));
  std::unique_ptr<TemplatePlan>& kept = plans_[meaning];
  if (kept != nullptr && SameMeaning(*kept, definition, size)) {
    kept->sound_in = chunk_number_;
    return kept.get();
  }
  // Another template's plan is made anew in its room, unless this chunk
  // uses it.
  std::unique_ptr<TemplatePlan> plan;
  if (kept != nullptr && kept->sound_in != chunk_number_) {
    plan = std::move(kept);
  } else if (!spare_plans_.empty()) {
    plan = std::move(spare_plans_.back());
    spare_plans_.pop_back();
  }
  if (plan == nullptr) {
    plan.reset(new TemplatePlan);
    // Room for what a System log's templates hold, taken at once.
    plan->parts.reserve(32);
    plan->actions.reserve(32);
  } else {
    plan->texts.clear();
    plan->parts.clear();
    plan->actions.clear();
    plan->names.clear();
    plan->references.clear();
    plan->elsewhere.clear();
    plan->values_needed = 0;
  }
  plan->of_chunk = true;
  const std::uint32_t body = definition + kTemplateHeaderSize;
  Cursor in(chunk_, body, body + size);
  // A template instance inside a template is refused with the other
  // tokens a template cannot hold: one that named itself would never end.
  *damage = CompileTemplate({chunk_, size_, offset_, Unsound()}, true, names_.get(), &in, section,
                            plan.get(), &pending_parts_);
  const TemplatePlan* made = nullptr;
  if (!*damage) {
    plan->body.assign(reinterpret_cast<const char*>(chunk_ + body), size);
    plan->meaning = meaning;
    plan->definition = definition;
    plan->sound_in = chunk_number_;
    made = plan.get();
    if (kept == nullptr && Small(*plan)) kept = std::move(plan);
  }
  const bool none_kept = kept == nullptr;
  if (plan != nullptr) {
    if (made != nullptr) {
      chunk_only_plans_.push_back(std::move(plan));
    } else {
      Spare(std::move(plan));
    }
  }
  if (none_kept) plans_.erase(meaning);
  return made;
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
  const TemplatePlan* plan = PlanAt(definition, size, section);
  if (plan == nullptr) return plan_damage_;

  std::uint32_t count = 0;
  if (!in->Dword(&count) || count > (in->end() - in->at()) / 4) {
    return Damaged("BinXML: template values run past their record", offset_ + in->at());
  }
  std::vector<Value>& kept = values_[static_cast<std::size_t>(depth)];
  if (kept.size() < count) kept.resize(count);
  // Held in a local: the texts written below are chars, which the compiler
  // must assume could change the vector's own fields.
  Value* values = kept.data();
  // Each value's size and type, four bytes each, checked to fit above.
  const std::uint32_t end = ReadValues(chunk_ + in->at(), count, in->at() + 4 * count, values);
  if (end > in->end())
    return Damaged("BinXML: template values run past their record", offset_ + in->at());
  in->Skip(end - in->at());
  return Evaluate(*plan, values, count, depth, found);
}

}  // namespace evtx
