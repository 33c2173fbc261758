/*
 * Formats a reading error as one line of text, position first.
 */
#include "dfm/dfm_tree.h"

namespace vcl {

std::string DfmError::Text() const {
  return "line " + std::to_string(where.line) + ", column " + std::to_string(where.column) + ": " +
         message;
}

}  // namespace vcl
