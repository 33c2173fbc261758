// The UTF-8 that the layer uses inside: conversions to it, its characters.
#ifndef VCL_TEXT_ENCODING_H
#define VCL_TEXT_ENCODING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

void AppendUtf8(std::string& Text, char32_t Character);

// The character at Text[At] and its size in bytes. A byte that starts no
// valid UTF-8 sequence is read as the Windows-1252 character it is.
char32_t DecodeUtf8(std::string_view Text, std::size_t At, std::size_t& Size);

// Whether Character is drawn on the character before it (a combining mark:
// the blocks of combining marks, and the points of Hebrew and Arabic).
bool IsCombiningMark(char32_t Character);

// Valid UTF-8 sequences are kept; every byte outside one is read as
// Windows-1252, so any byte string yields valid, displayable text.
std::string BytesToUtf8(std::string_view Bytes);

}  // namespace vcl

#endif
