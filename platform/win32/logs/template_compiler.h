// Reads a template's (or an event's own) BinXML once into a plan.
#ifndef UPTIME_PLATFORM_LOGS_TEMPLATE_COMPILER_H
#define UPTIME_PLATFORM_LOGS_TEMPLATE_COMPILER_H

#include <cstdint>
#include <vector>

#include "binxml.h"
#include "binxml_names.h"
#include "log_damage.h"
#include "template_plan.h"

namespace evtx {

// Where the BinXML read lies: the chunk, its size and file offset, and the
// verdict on BinXML that does not add up, where no check says more.
struct CompiledChunk {
  const unsigned char* chunk;
  std::uint32_t size;
  std::uint32_t offset;
  Damage unsound;
};

// Reads the elements of *in, which lie in `section`, up to the end of the
// span or the end-of-file token into *plan. Elements carry a dependency
// word when `dependency_ids`. `pending` is room for the parts of the
// elements being read.
Damage CompileTemplate(const CompiledChunk& where, bool dependency_ids, KnownNames* names,
                       ChunkEvents::Cursor* in, int section, TemplatePlan* plan,
                       std::vector<PendingPart>* pending);

}  // namespace evtx

#endif
