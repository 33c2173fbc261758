// Names compared as Pascal compares them.
#ifndef VCL_TEXT_SAME_TEXT_H
#define VCL_TEXT_SAME_TEXT_H

#include <string>

#include "text_primitives.h"

namespace vcl {

inline bool SameText(const std::string& A, const std::string& B) {
  return text::EqualsIgnoringAsciiCase(A, B);
}

}  // namespace vcl

#endif
