// The order in which a line of text written left to right shows its
// characters when some of them are written right to left.
#ifndef VCL_TEXT_VISUAL_ORDER_H
#define VCL_TEXT_VISUAL_ORDER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Line (UTF-8) in the order it is shown: each run of Hebrew or Arabic
// letters, with the spaces, punctuation and numbers between them, right to
// left, a number in it still left to right; everything else as it is.
// Moved, when given, gets for each byte of Line where that byte is in the
// result.
std::string VisualOrder(std::string_view Line, std::vector<std::size_t>* Moved = nullptr);

}  // namespace vcl

#endif
