// Connection to the X display and the event loop.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xresource.h>

#include "backend/backend.h"
#include "backend/fltk/look_fltk.h"
#include "text/accelerator.h"

namespace vcl::backend {

bool Open(std::string& Reason) {
  // Opened here rather than by FLTK, which would end the process itself.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = XDisplayName(nullptr);
    Reason = name != nullptr && *name != '\0'
                 ? "cannot open X display \"" + std::string(name) + "\""
                 : "cannot open X display: DISPLAY is not set";
    return false;
  }
  fl_open_display(display);
  fltk::OpenFonts();
  return true;
}

void HandleEvents() { Fl::wait(); }

int ScreenPixelsPerInch() {
  // Desktop toolkits take the resolution from Xft.dpi in the X server's
  // resource database; the server's own figure is seldom the screen's.
  constexpr int kDefault = 96;
  if (fl_display == nullptr) return kDefault;
  const char* resources = XResourceManagerString(fl_display);
  if (resources == nullptr) return kDefault;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr) return kDefault;
  char* type = nullptr;
  XrmValue value{};
  int pixels = kDefault;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
    char* end = nullptr;
    const double dpi = std::strtod(value.addr, &end);
    // The class layer keeps the form within the resolutions the
    // platform offers; only a value that is no number is left out.
    if (end != value.addr && std::isfinite(dpi)) {
      pixels = static_cast<int>(std::lround(std::clamp(dpi, 0.0, 100000.0)));
    }
  }
  XrmDestroyDatabase(database);
  return pixels;
}

TextSize MeasureText(const TFont& Font, const String& Text) {
  // Measured as labels show it, the accelerator characters' marks left out.
  const String shown = vcl::ShowAccelerators(Text).text;
  TextSize size;
  fltk::FaceChoice chosen;
  if (!fltk::SelectFont(Font, shown, chosen)) return size;
  double width = 0;
  const std::vector<fltk::Line> lines = fltk::SplitLines(shown);
  for (const fltk::Line& line : lines) width = std::max(width, fltk::LineWidth(chosen, line));
  size.width = static_cast<int>(std::ceil(width));
  size.height = chosen.pen.Height() * static_cast<int>(lines.size());
  return size;
}

}  // namespace vcl::backend
