/*
 * Picks the user's locale name from the environment and tests a name's codeset.
 */
#include "locale_name.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <strings.h>

const char* UserLocaleName(const char* category_variable) {
  for (const char* variable : {"LC_ALL", category_variable, "LANG"}) {
    const char* value = std::getenv(variable);
    // The pointer is into the environment, so a later setenv can invalidate it.
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

bool LocaleNameIsUtf8(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  const char* codeset = dot + 1;
  // Leaves out a modifier: "de_DE.UTF-8@euro" gives length 5.
  const std::size_t length = std::strcspn(codeset, "@");
  return (length == 5 && strncasecmp(codeset, "utf-8", 5) == 0) ||
         (length == 4 && strncasecmp(codeset, "utf8", 4) == 0);
}
