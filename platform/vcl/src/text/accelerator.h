// Captions in which "&" marks the accelerator character, as the platform's
// text drawing shows them.
#ifndef VCL_TEXT_ACCELERATOR_H
#define VCL_TEXT_ACCELERATOR_H

#include <cstddef>
#include <string>
#include <vector>

namespace vcl {

// A caption as shown: "&&" is one "&"; a single "&" is not shown and marks
// the character after it, which is underlined; a "&" at the very end is
// shown as it is. In each line only the last character marked before the
// line's first tab is underlined.
struct ShownCaption {
  struct Mark {
    std::size_t offset;
    std::size_t size;
  };
  std::string text;
  // The bytes of the underlined characters in text, one a line at most.
  std::vector<Mark> marks;
};
ShownCaption ShowAccelerators(const std::string& Caption);

}  // namespace vcl

#endif
