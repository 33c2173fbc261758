#include "user_text.h"

#include <cstddef>
#include <cstring>

#include "code_page_850.h"
#include "text_primitives.h"

// The command line is in the locale's UTF-8; bytes that are not are read
// as Windows-1252, as the notice window reads them.
char* UserTextToOem850(char* text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  std::size_t left = std::strlen(text);
  char* out = text;
  while (left > 0) {
    char32_t character = 0;
    std::size_t length = text::DecodeUtf8(in, left, &character);
    if (length == 0) {
      character = text::FromWindows1252(*in);
      length = 1;
    }
    *out++ = static_cast<char>(text::ToCodePage850(character));
    in += length;
    left -= length;
  }
  *out = '\0';
  return text;
}
