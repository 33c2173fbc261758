#include "dfm/dfm_tree.h"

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

std::string DfmError::Text() const
{
    return "line " + std::to_string(where.line) + ", column " + std::to_string(where.column) + ": " + message;
}

}  // namespace vcl
