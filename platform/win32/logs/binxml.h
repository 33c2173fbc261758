// The events of one chunk of an XML log, read from their BinXML for what a
// record of the classic read call holds and nothing else: no XML text is
// made. A template is read once into a plan that says which of the fields
// it fills and from which of an event's values, so an event that uses it
// costs little more than reading its values; the plan serves the chunks
// after it whose template means the same.
//
// Where each part of it lies: the tokens, limits and checked span of a
// chunk in binxml_format.h, the value types in binxml_value_types.h; the
// names that fields are found by in binxml_names; a template read into a
// plan in template_compiler (the plan in template_plan.h); a plan filled
// from an event's values in event_fields; a value as text, and text back
// into a record's value, in evtx_values. Here: fragments, template
// instances and the plans of a chunk.
#ifndef UPTIME_PLATFORM_LOGS_BINXML_H
#define UPTIME_PLATFORM_LOGS_BINXML_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "evtx_record.h"
#include "log_damage.h"

namespace evtx {

struct TemplatePlan;
struct KnownNames;
struct PendingPart;

// How a field's value is read: the general way makes its text, as the
// event's XML shows it, and reads that; the quick way takes a value that
// needs no text as it is. Both give the same record; kGeneralOnly is there
// for the tests that hold them to it.
enum class Evaluation { kQuickWhereItCan, kGeneralOnly };

class ChunkEvents {
 public:
  explicit ChunkEvents(Evaluation evaluation = Evaluation::kQuickWhereItCan);
  ~ChunkEvents();
  ChunkEvents(const ChunkEvents&) = delete;
  ChunkEvents& operator=(const ChunkEvents&) = delete;

  // Starts on a chunk, which lies at file offset `offset`: its bytes
  // [0, size) stay as they are until the next call. What was learned of the
  // chunk before is dropped.
  void StartChunk(const unsigned char* chunk, std::uint32_t size, std::uint32_t offset = 0);

  // Reads the event whose BinXML is the chunk's bytes [begin, end) into
  // *event, whose number and time written are set already; its user and
  // data may point into the chunk. Without a time written that a record
  // can hold, the creation time is written there. Only the System child of
  // the root Event element gives the System values. Returns the damage
  // found in the event: a token, size, offset or name that does not add
  // up, nesting too deep, a value substituted that the event does not
  // have, or no creation time a record can hold.
  Damage Read(std::uint32_t begin, std::uint32_t end, EventFields* event);

  // Declared here for the reader's helpers: Cursor in binxml_format.h,
  // Collected in event_fields.h.
  //
  // A value: its descriptor's size and type, in the order the chunk holds
  // them (its fourth byte unused), so that the descriptors are copied
  // four at a time; then where it lies.
  struct Value {
    std::uint16_t size;
    std::uint8_t type;
    std::uint32_t at;  // in the chunk
  };
  struct Collected;
  class Cursor;

 private:
  Damage Fragment(Cursor* in, int section, int depth, Collected* found);
  Damage Instance(Cursor* in, int section, int depth, Collected* found);
  [[gnu::noinline]] Damage OwnElements(Cursor* in, int section, int depth, Collected* found);
  // The BinXML of a value, one level deeper. Kept out of Evaluate, which
  // its cursor, passed by its address, would cost a stack guard.
  [[gnu::noinline]] Damage Nested(const Value& value, int section, int depth, Collected* found);
  Damage Evaluate(const TemplatePlan& plan, const Value* values, std::uint32_t count, int depth,
                  Collected* found);
  // The plan of the template at `definition`, made at its first use in the
  // chunk or kept from a chunk before where its template means the same;
  // none, and plan_damage_ set, when the template is damaged.
  const TemplatePlan* PlanAt(std::uint32_t definition, std::uint32_t size, int section);
  [[gnu::noinline]] const TemplatePlan* NewPlan(std::uint32_t definition, std::uint32_t size,
                                                int section, std::uint64_t key);
  const TemplatePlan* PlanOf(std::uint32_t definition, std::uint32_t size, int section,
                             Damage* damage);
  // Whether the template of `size` bytes at `definition` makes `plan`, and
  // its names pass the checks they passed when it was made.
  bool SameMeaning(const TemplatePlan& plan, std::uint32_t definition, std::uint32_t size) const;
  // Keeps a plan no chunk uses for its room, if small.
  void Spare(std::unique_ptr<TemplatePlan> plan);
  // The verdict on the event's BinXML where no check says more: the
  // record's, at its start.
  Damage Unsound() const;

  bool quick_;
  const unsigned char* chunk_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t offset_ = 0;        // the chunk's in the file
  std::uint32_t event_begin_ = 0;   // the event being read, in the chunk
  std::uint64_t chunk_number_ = 0;  // counts the chunks started
  // Plans by their template's meaning (TemplatePlan::meaning), kept from
  // chunk to chunk: a log's chunks use the same templates, each chunk
  // written anew with their names at other offsets. The least recently
  // used go when there are too many.
  std::unordered_map<std::uint64_t, std::unique_ptr<TemplatePlan>> plans_;
  // This chunk's plans that are not kept: large, or of a template whose
  // meaning's key another template of the chunk took.
  std::vector<std::unique_ptr<TemplatePlan>> chunk_only_plans_;
  // The plans last found for this chunk, by their template's offset: a
  // chunk uses a few templates over and over, and a look-up in a map made
  // each event dearer (bench/RESULTS.md).
  static constexpr std::size_t kRecentPlans = 64;
  struct RecentPlan {
    std::uint64_t key = 0;
    const TemplatePlan* plan = nullptr;
  };
  RecentPlan recent_plans_[kRecentPlans];
  // This chunk's plans by their template's offset and section, found by
  // probing from the key's hash; a power of two of them, a key of 0 none.
  // A map's nodes, made and freed for each chunk, cost more.
  std::vector<RecentPlan> chunk_plans_;
  std::size_t chunk_plan_count_ = 0;
  RecentPlan& ChunkPlan(std::uint64_t key);
  // Room of plans no longer kept, for new ones.
  std::vector<std::unique_ptr<TemplatePlan>> spare_plans_;
  std::unique_ptr<KnownNames> names_;  // of the chunk
  std::unique_ptr<Collected> found_;   // kept for the next event, with the room its texts took
  // One array per level of nesting, kept for the next event.
  std::vector<std::vector<Value>> values_;
  std::vector<PendingPart> pending_parts_;  // while a plan is made, kept for the next
  // Why PlanAt found none: a member, not an argument, since a local whose
  // address is taken costs each event a stack guard.
  Damage plan_damage_;
};

}  // namespace evtx

#endif
