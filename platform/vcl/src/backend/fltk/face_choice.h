// Which face draws a text in a font, and at which size: decided from what
// the host offers, without drawing, so that it can be tried on any host.
#ifndef VCL_BACKEND_FLTK_FACE_CHOICE_H
#define VCL_BACKEND_FLTK_FACE_CHOICE_H

#include <string>
#include <vector>

#include <vcl/graphics.h>

namespace vcl::fltk {

// The letters whose average width the platform takes as a font's (for
// dialog units); faces are compared by their width.
extern const char* const kSampleLetters;

// One size of the bitmap face, with the metrics the platform reports for
// it: drawn by asking fontconfig for the family at pixel size cell.
struct Strike {
  int character_height = 0;
  int cell = 0;
  int ascent = 0;
  int descent = 0;
  int average_width = 0;
};

// In a face's units: the cell above and below the base line, from the
// face's Windows metrics, its average character width and its width of
// kSampleLetters per em; and the family fontconfig found.
struct FaceMetrics {
  std::string family;
  double units_per_em = 0;
  double win_ascent = 0;
  double win_descent = 0;
  double average_width = 0;
  double sample_width = 0;
};

// The family the forms name, and the face of fonts-wine that stands in for
// it at the heights its bitmaps lack: free, with nearly the same metrics.
extern const char* const kBitmapFamily;
// The stand-in's figures: tahoma.ttf of Debian's fonts-wine 8.0. Without
// the stand-in a face that is wider is made as narrow, so that the texts
// keep their widths.
const FaceMetrics& StandInFace();

// What the host offers for drawing text.
class HostFaces {
 public:
  // The bitmap face's size for a font Height as the library gives it
  // (negative: the character height; positive: the cell's), or null.
  virtual const Strike* FindStrike(int Height) const = 0;
  // Whether the bitmap face has Character.
  virtual bool BitmapHas(char32_t Character) const = 0;
  // The face fontconfig matches to Family in that style.
  virtual const FaceMetrics& Metrics(const std::string& Family, bool Bold, bool Italic) const = 0;

 protected:
  ~HostFaces() = default;
};

// A font selected for drawing, with the cell the platform gives it: the
// ascent and descent of its Windows metrics, internal leading included.
struct Pen {
  // Bold made from the regular face: each character drawn again this many
  // pixels to the right, one at a time, and as much wider.
  int overstrike = 0;
  int ascent = 0;
  int descent = 0;
  int average_width = 0;
  bool underline = false;
  int Height() const { return ascent + descent; }
};

// The face as FLTK names it (a style letter, then the family), the pixel
// size to ask fontconfig for, and the pen.
struct FaceChoice {
  std::string face;
  int size = 0;
  Pen pen;
};

// The face for Text in Font. "MS Sans Serif" is drawn from its bitmaps
// where they have the height and every character of Text, else by the
// stand-in; any other family by the face fontconfig matches to it.
FaceChoice ChooseFace(const HostFaces& Host, const TFont& Font, const String& Text);

}  // namespace vcl::fltk

#endif
