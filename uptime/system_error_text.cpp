/*
 * Fetches the system's wording for an error code and prints it through a message template.
 */
#include "system_error_text.h"

#include "code_page_850.h"
#include "console.h"

SystemText SystemErrorText(DWORD error_code) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the LPSTR
  // argument, hence the cast of &text.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, error_code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  if (length == 0) {
    // The platform leaves the pointer alone on failure; nothing to release.
    return SystemText();
  }
  return SystemText(text::Windows1252TextToCodePage850(text));
}

bool PrintWithSystemText(const char* message_template, DWORD error_code) {
  const SystemText text = SystemErrorText(error_code);
  if (!text) return false;
  ConsolePrintf(message_template, text.get());
  return true;
}
