// Fonts, colours and text of the library, turned into the system's own.
#ifndef VCL_BACKEND_WIN32_LOOK_WIN32_H
#define VCL_BACKEND_WIN32_LOOK_WIN32_H

#include <string>
#include <vector>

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

// A label's text cut into lines at CR LF, CR and LF.
std::vector<std::wstring> LabelLines(const std::wstring& Text);

// The width of a line in the font selected into Dc, tabs expanded to the
// stops of the platform's labels (every eight average characters).
int LineWidth(HDC Dc, const std::wstring& Line);

// Draws a line with its left edge at X and its top at Y.
void DrawLine(HDC Dc, const std::wstring& Line, int X, int Y);

}  // namespace vcl::win32

#endif
