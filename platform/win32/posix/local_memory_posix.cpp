#include "local_memory.h"

#include <cstdlib>

// Local memory lives on the C heap; calloc rather than malloc keeps these
// blocks apart from the program's own malloc calls when tests count those.
HLOCAL LocalAllocBytes(std::size_t size) {
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}
