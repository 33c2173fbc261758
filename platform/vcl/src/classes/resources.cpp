/*
 * Keeps a table of named data blocks that registration objects fill and FindResource searches. Of
 * several entries with a matching name the first registered is found.
 */
#include <vcl/resources.h>

#include <string>
#include <vector>

#include "text/same_text.h"

namespace {

struct Resource {
  std::string name;
  // Only the pointer is kept, so the registered bytes must outlive the table's use; the name is
  // copied.
  const unsigned char* data;
  std::size_t size;
};

// Filled by static registrations, so it must exist before the first one.
std::vector<Resource>& Resources() {
  static std::vector<Resource> resources;
  return resources;
}

}  // namespace

TResourceRegistration::TResourceRegistration(const char* Name, const unsigned char* Data,
                                             std::size_t Size) {
  Resources().push_back({Name, Data, Size});
}

bool FindResource(const char* Name, const unsigned char*& Data, std::size_t& Size) {
  for (const Resource& resource : Resources()) {
    if (vcl::SameText(resource.name, Name)) {
      Data = resource.data;
      Size = resource.size;
      return true;
    }
  }
  // Data and Size are left untouched when nothing matches.
  return false;
}
