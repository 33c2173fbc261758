// The user's locale name as POSIX chooses it for a category.
#ifndef UPTIME_PLATFORM_POSIX_LOCALE_NAME_H
#define UPTIME_PLATFORM_POSIX_LOCALE_NAME_H

// The first of LC_ALL, the category's own variable and LANG that is set and
// not empty; "" when none is.
const char* UserLocaleName(const char* category_variable);

// True when the locale name's codeset is UTF-8 (ll_TT.UTF-8, C.utf8, ...).
bool LocaleNameIsUtf8(const char* name);

#endif
