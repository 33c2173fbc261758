/*
 * Picks the console's output code page from the user's LC_CTYPE locale.
 */
#include <windows.h>

#include "locale_name.h"

extern "C" UINT WINAPI GetConsoleOutputCP(void) {
  return LocaleNameIsUtf8(UserLocaleName("LC_CTYPE")) ? CP_UTF8 : 850;
}
