// Names compared as Pascal compares them.
#ifndef VCL_TEXT_SAME_TEXT_H
#define VCL_TEXT_SAME_TEXT_H

#include <string>

namespace vcl {

// Equal but for the case of ASCII letters.
bool SameText(const std::string& A, const std::string& B);

}  // namespace vcl

#endif
