// The notice form's description reader over any text: the parser, then the
// reader that builds the components of the form from what was parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Unit1.h"
#include "dfm/dfm_parser.h"
#include "streaming/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vcl::DfmObject description;
  vcl::DfmError error;
  if (!vcl::ParseDfm(text, description, error)) {
    // A fault is placed inside the text.
    if (error.message.empty() || error.where.line < 1 || error.where.column < 1) std::abort();
    return 0;
  }
  TMeldung form(nullptr);
  if (!TReader(form, error).ReadRoot(description) && error.message.empty()) std::abort();
  return 0;
}
