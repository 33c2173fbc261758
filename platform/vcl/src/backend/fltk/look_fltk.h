// Fonts and colours of the library, turned into FLTK's.
#ifndef VCL_BACKEND_FLTK_LOOK_FLTK_H
#define VCL_BACKEND_FLTK_LOOK_FLTK_H

#include <vector>

#include <FL/Enumerations.H>

#include <vcl/graphics.h>

namespace vcl::fltk {

// Makes the faces that Windows programs name by habit known to fontconfig
// of this process only.
void AddHostFonts();

// A font selected for drawing, with the cell the platform gives it: the
// ascent and descent of its Windows metrics, internal leading included.
struct Pen {
    // Bold made from the regular face: each character drawn again this many
    // pixels to the right, one at a time, and as much wider.
    int overstrike = 0;
    int ascent = 0;
    int descent = 0;
    int average_width = 0;
    int Height() const { return ascent + descent; }
};

// Selects Font for the next fl_draw and fl_width of Text.
Pen SelectFont(const TFont& Font, const String& Text);

// The advance of Text .. End in the selected font.
double TextWidth(const Pen& Pen, const char* Text, const char* End);

// Draws Text .. End with its left edge at X and its base line at Baseline.
void DrawText(const Pen& Pen, const char* Text, const char* End, double X, int Baseline);

// The bytes of the character that starts at Text.
int CharacterSize(const char* Text, const char* End);

// A label's text is cut into lines at CR LF, CR and LF.
struct Line {
    const char* begin;
    const char* end;
};
std::vector<Line> SplitLines(const String& Text);

// Where a tab at Offset from the line's start moves the pen: to the next
// stop, every eight average characters as the platform's labels set them.
double NextTabStop(const Pen& Pen, double Offset);

// The width of Line with its tabs expanded, the overhang of bold included.
double LineWidth(const Pen& Pen, const Line& Line);

Fl_Color ToFlColor(TColor Color);

}  // namespace vcl::fltk

#endif
