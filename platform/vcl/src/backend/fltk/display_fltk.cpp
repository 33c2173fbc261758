// Connection to the X display and the event loop.
#include <cmath>
#include <string>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "backend/backend.h"
#include "backend/fltk/look_fltk.h"

namespace vcl::backend {

bool Open(std::string& Reason)
{
    // Opened here rather than by FLTK, which would end the process itself.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = XDisplayName(nullptr);
        Reason = name != nullptr && *name != '\0' ? "cannot open X display \"" + std::string(name) + "\""
                                                  : "cannot open X display: DISPLAY is not set";
        return false;
    }
    fl_open_display(display);
    fltk::AddHostFonts();
    return true;
}

void HandleEvents()
{
    Fl::wait();
}

TextSize MeasureText(const TFont& Font, const String& Text)
{
    fltk::SelectFont(Font);
    TextSize size;
    size.width = static_cast<int>(std::ceil(fl_width(Text.c_str())));
    size.height = fl_height();
    return size;
}

}  // namespace vcl::backend
