// Fonts and colours of the library, turned into FLTK's.
#ifndef VCL_BACKEND_FLTK_LOOK_FLTK_H
#define VCL_BACKEND_FLTK_LOOK_FLTK_H

#include <FL/Enumerations.H>

#include <vcl/graphics.h>

namespace vcl::fltk {

// Makes the fonts that Windows programs name by habit known to fontconfig.
void AddHostFonts();

// Selects Font for the next fl_draw, fl_width and fl_height.
void SelectFont(const TFont& Font);

Fl_Color ToFlColor(TColor Color);

}  // namespace vcl::fltk

#endif
