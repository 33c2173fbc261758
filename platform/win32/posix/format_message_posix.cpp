/*
 * Looks up a system text by message id and language and returns a heap copy, which the caller
 * releases with LocalFree.
 */
#include <cstring>

#include <windows.h>

#include "local_memory.h"
#include "system_texts.h"

namespace {
constexpr DWORD kSupportedFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
}

// Only the form that reads a system text into a new buffer, inserts left as
// they stand, is provided.
extern "C" DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId,
                                       DWORD dwLanguageId, LPSTR lpBuffer, DWORD /*nSize*/,
                                       va_list* /*Arguments*/) {
  // The low byte is the line width; masked off, it may hold anything and has no effect.
  if ((dwFlags & 0xFFFFFF00u) != kSupportedFlags || lpBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With the allocate flag, lpBuffer is really the address of the caller's pointer, left NULL if a
  // later step fails.
  LPSTR* result = reinterpret_cast<LPSTR*>(lpBuffer);
  *result = nullptr;

  LANGID language = static_cast<LANGID>(dwLanguageId);
  if (language == LANG_USER_DEFAULT || language == LANG_NEUTRAL) {
    language = GetUserDefaultLangID();
  }
  const char* text = LookUpSystemText(dwMessageId, language);
  if (text == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(LocalAllocBytes(length + 1));
  // LocalAllocBytes has already set the last error.
  if (copy == nullptr) return 0;
  std::memcpy(copy, text, length + 1);
  *result = copy;
  return static_cast<DWORD>(length);
}
