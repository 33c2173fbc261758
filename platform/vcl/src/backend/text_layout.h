// Layout rules for text that every backend draws alike.
#ifndef VCL_BACKEND_TEXT_LAYOUT_H
#define VCL_BACKEND_TEXT_LAYOUT_H

#include <vcl/classes.h>

namespace vcl::backend {

// Left edge of a text of Width pixels aligned within [Left, Left + Room).
inline int AlignedLeft(TAlignment Alignment, int Left, int Room, int Width) {
  switch (Alignment) {
    case taRightJustify:
      return Left + Room - Width;
    case taCenter:
      return Left + (Room - Width) / 2;
    case taLeftJustify:
      break;
  }
  return Left;
}

}  // namespace vcl::backend

#endif
