// Fonts and colours of the library, turned into FLTK's.
#ifndef VCL_BACKEND_FLTK_LOOK_FLTK_H
#define VCL_BACKEND_FLTK_LOOK_FLTK_H

#include <vector>

#include <FL/Enumerations.H>

#include <vcl/graphics.h>

#include "backend/fltk/face_choice.h"

namespace vcl::fltk {

// Reads what the host offers for drawing text, once, when the application
// connects to the display; nothing is measured or drawn before.
void OpenFonts();

// The face for Text in Font, its pixel size and pen; false before
// OpenFonts.
bool SelectFont(const TFont& Font, const String& Text, FaceChoice& Chosen);

// The advance of Text .. End in the chosen face, each character the face
// lacks in the face fontconfig offers for it.
double TextWidth(const FaceChoice& Chosen, const char* Text, const char* End);

// Draws Text .. End with its left edge at X and its base line at Baseline,
// the characters from other faces on the same base line.
void DrawText(const FaceChoice& Chosen, const char* Text, const char* End, double X, int Baseline);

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
double NextTabStop(const FaceChoice& Chosen, double Offset);

// The width of Line with its tabs expanded, the overhang of bold included.
double LineWidth(const FaceChoice& Chosen, const Line& Line);

Fl_Color ToFlColor(TColor Color);

}  // namespace vcl::fltk

#endif
