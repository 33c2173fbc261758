// Fonts, colours and text of the library, turned into the system's own.
#ifndef VCL_BACKEND_WIN32_LOOK_WIN32_H
#define VCL_BACKEND_WIN32_LOOK_WIN32_H

#include <string>

#include <vcl/classes.h>
#include <vcl/graphics.h>

// After the library: its DEFAULT_CHARSET is a constant, the system's a macro.
#include <windows.h>

namespace vcl::win32 {

// The font for Font, created on first use and kept for the whole run.
HFONT FontHandle(const TFont& Font);

// System colours (high byte set) are looked up, RGB values taken as they are.
COLORREF ToColorRef(TColor Color);

// The library's UTF-8 text as the wide characters the system draws.
std::wstring Wide(const String& Text);

// How a label's caption is drawn by DrawTextW within the label's bounds:
// from the top, aligned, a line break starting a new line, tabs expanded to
// the stops of the platform's labels (every eight average characters),
// never wrapped, "&" taken as the accelerator's mark (the class library's
// labels show accelerator characters unless told not to).
UINT LabelFormat(TAlignment Alignment);

}  // namespace vcl::win32

#endif
