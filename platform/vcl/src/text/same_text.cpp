/*
 * Compares byte by byte after std::tolower; strings of different lengths are unequal at once, so
 * the loop can index both.
 */
#include "text/same_text.h"

#include <cctype>

namespace vcl {

bool SameText(const std::string& A, const std::string& B)
{
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i])))
            return false;
    }
    return true;
}

}  // namespace vcl
