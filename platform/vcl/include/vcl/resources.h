// Named resources compiled into the executable (see VclResources.cmake).
#ifndef VCL_RESOURCES_H
#define VCL_RESOURCES_H

#include <cstddef>

// Registers a resource for the life of the program; names compare without case.
class TResourceRegistration {
 public:
  TResourceRegistration(const char* Name, const unsigned char* Data, std::size_t Size);
};

// Looks a resource up by name; false if there is none.
bool FindResource(const char* Name, const unsigned char*& Data, std::size_t& Size);

#endif
