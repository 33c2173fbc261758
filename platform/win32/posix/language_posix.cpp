#include <cstring>
#include <strings.h>

#include <windows.h>

#include "locale_name.h"

namespace {

struct LanguageEntry {
  const char* language;   // ISO 639-1
  const char* territory;  // ISO 3166-1, or "" for the language's default
  LANGID id;
};

// The first row of each language is its main region, which a language
// without a region stands for ("de" is German in Germany, 0x0407), as Wine
// maps such a locale.
constexpr LanguageEntry kLanguages[] = {
    {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07}, {"de", "LU", 0x1007},
    {"de", "LI", 0x1407}, {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009}, {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09},
    {"en", "IN", 0x4009}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C},
    {"fr", "CH", 0x100C}, {"fr", "LU", 0x140C}, {"it", "IT", 0x0410}, {"it", "CH", 0x0810},
    {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "AR", 0x2C0A}, {"nl", "NL", 0x0413},
    {"nl", "BE", 0x0813}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"sv", "SE", 0x041D},
    {"sv", "FI", 0x081D}, {"da", "DK", 0x0406}, {"nb", "NO", 0x0414}, {"nn", "NO", 0x0814},
    {"fi", "FI", 0x040B}, {"is", "IS", 0x040F}, {"pl", "PL", 0x0415}, {"cs", "CZ", 0x0405},
    {"sk", "SK", 0x041B}, {"hu", "HU", 0x040E}, {"ro", "RO", 0x0418}, {"bg", "BG", 0x0402},
    {"hr", "HR", 0x041A}, {"sl", "SI", 0x0424}, {"sr", "RS", 0x241A}, {"et", "EE", 0x0425},
    {"lv", "LV", 0x0426}, {"lt", "LT", 0x0427}, {"ru", "RU", 0x0419}, {"uk", "UA", 0x0422},
    {"be", "BY", 0x0423}, {"el", "GR", 0x0408}, {"tr", "TR", 0x041F}, {"he", "IL", 0x040D},
    {"ar", "SA", 0x0401}, {"ar", "EG", 0x0C01}, {"fa", "IR", 0x0429}, {"hi", "IN", 0x0439},
    {"th", "TH", 0x041E}, {"vi", "VN", 0x042A}, {"id", "ID", 0x0421}, {"ms", "MY", 0x043E},
    {"ja", "JP", 0x0411}, {"ko", "KR", 0x0412}, {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404},
    {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
};

constexpr LANGID kEnglishUnitedStates = 0x0409;
// What the platform answers for a language and territory it has no
// identifier for, such as German in Belgium or Italy: the neutral language
// with "custom, unspecified". Its language is none, so its texts are English.
constexpr LANGID kCustomUnspecified = 0x0C00;

LANGID LanguageIdForLocale(const char* name) {
  // ll[_TT][.codeset][@modifier]
  const std::size_t language_length = std::strcspn(name, "_.@");
  if (language_length < 2 || language_length > 3) return kEnglishUnitedStates;
  const char* territory = "";
  std::size_t territory_length = 0;
  if (name[language_length] == '_') {
    territory = name + language_length + 1;
    territory_length = std::strcspn(territory, ".@");
  }

  for (const LanguageEntry& entry : kLanguages) {
    if (std::strlen(entry.language) != language_length ||
        strncasecmp(entry.language, name, language_length) != 0) {
      continue;
    }
    if (territory_length == 0) return entry.id;
    if (std::strlen(entry.territory) == territory_length &&
        strncasecmp(entry.territory, territory, territory_length) == 0) {
      return entry.id;
    }
  }
  return kCustomUnspecified;
}

}  // namespace

// The user's language comes from the locale that governs messages; C and
// POSIX name no language and count as English like an unset locale.
extern "C" LANGID WINAPI GetUserDefaultLangID(void) {
  return LanguageIdForLocale(UserLocaleName("LC_MESSAGES"));
}
