// The program's icon, stored as a Windows icon file, for the window lists.
#ifndef VCL_BACKEND_FLTK_ICON_FLTK_H
#define VCL_BACKEND_FLTK_ICON_FLTK_H

#include <cstddef>
#include <vector>

namespace vcl::fltk {

struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // rows top down, 4 bytes a pixel
};

// The first picture of an icon file of 1, 4, 8 or 32 bits a pixel; false
// when the bytes are not such a file or are cut short.
bool DecodeIcon(const unsigned char* Data, std::size_t Size, IconPicture& Picture);

}  // namespace vcl::fltk

#endif
