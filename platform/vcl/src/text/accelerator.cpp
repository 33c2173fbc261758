/*
 * Copies a caption character by character, dropping the marking "&" and noting where the marked
 * character lands in the shown text.
 */
#include "text/accelerator.h"

#include "text/encoding.h"

namespace vcl {

ShownCaption ShowAccelerators(const std::string& Caption) {
  ShownCaption shown;
  shown.text.reserve(Caption.size());
  bool line_marked = false;
  bool after_tab = false;
  for (std::size_t at = 0; at < Caption.size();) {
    const char c = Caption[at];
    if (c == '\r' || c == '\n') {
      line_marked = false;
      after_tab = false;
    } else if (c == '\t') {
      after_tab = true;
    }
    if (c != '&') {
      std::size_t size = 0;
      DecodeUtf8(Caption, at, size);
      shown.text.append(Caption, at, size);
      at += size;
      continue;
    }
    ++at;
    if (at == Caption.size() || Caption[at] == '&') {
      shown.text += '&';
      ++at;
      continue;
    }
    std::size_t size = 0;
    DecodeUtf8(Caption, at, size);
    if (!after_tab) {
      // A later mark replaces the earlier one of its line: "&File &Open" gives "File Open" with
      // one mark at offset 5.
      if (line_marked) shown.marks.pop_back();
      // The character is appended by the next pass, so the current length of text is its offset.
      shown.marks.push_back({shown.text.size(), size});
      line_marked = true;
    }
    // The character marked is shown as any other.
  }
  return shown;
}

}  // namespace vcl
