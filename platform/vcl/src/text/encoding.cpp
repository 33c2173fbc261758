/*
 * Wraps the shared text primitives so that decoding cannot fail: a byte that is not valid UTF-8
 * becomes a Windows-1252 character. BytesToUtf8 decodes and re-encodes a whole string this way.
 */
#include "text/encoding.h"

#include <cstddef>

#include "text_primitives.h"

namespace vcl {

// At must lie inside Text, since the fallback reads Text[At]. Size is at least 1 on return, which
// keeps loops that advance by it moving.
char32_t DecodeUtf8(std::string_view Text, std::size_t At, std::size_t& Size) {
  char32_t character = 0;
  Size = text::DecodeUtf8(Text, At, &character);
  if (Size != 0) return character;
  Size = 1;
  return text::FromWindows1252(static_cast<unsigned char>(Text[At]));
}

bool IsCombiningMark(char32_t Character) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  constexpr Range kMarks[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
      {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
  };
  for (const Range& range : kMarks) {
    if (Character >= range.first && Character <= range.last) return true;
  }
  return false;
}

void AppendUtf8(std::string& Text, char32_t Character) {
  unsigned char bytes[4];
  Text.append(reinterpret_cast<const char*>(bytes), text::EncodeUtf8(Character, bytes));
}

// A lone byte 0x80, for example, becomes the euro sign, three bytes long.
std::string BytesToUtf8(std::string_view Bytes) {
  std::string text;
  for (std::size_t at = 0, size = 0; at < Bytes.size(); at += size)
    AppendUtf8(text, DecodeUtf8(Bytes, at, size));
  return text;
}

}  // namespace vcl
