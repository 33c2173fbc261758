// The bitmap "MS Sans Serif" at the sizes it was drawn for.
#ifndef VCL_BACKEND_FLTK_BITMAP_FACE_FLTK_H
#define VCL_BACKEND_FLTK_BITMAP_FACE_FLTK_H

#include <vcl/system.h>

namespace vcl::fltk {

// The family, and the file that draws it, to be added to fontconfig.
extern const char* const kBitmapFamily;
extern const char* const kBitmapFaceFile;

// One size of the bitmap face, with the metrics the platform reports for
// it. Drawn by asking fontconfig for the family at pixel size cell.
struct Strike {
    int cell = 0;
    int ascent = 0;
    int descent = 0;
    int average_width = 0;
};

// The strike for a font Height as the library gives it (negative: the
// character height; positive: the cell's); false when the face has no
// strike of that height, its files are missing or fontconfig would draw
// another face for it. Read once, so asked only after AddHostFonts.
bool FindStrike(int Height, Strike& Found);

// Whether the bitmap face has every character of Text that is drawn.
bool HasCharacters(const String& Text);

}  // namespace vcl::fltk

#endif
