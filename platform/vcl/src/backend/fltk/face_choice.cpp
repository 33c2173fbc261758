#include "backend/fltk/face_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text/encoding.h"
#include "text/same_text.h"

namespace vcl::fltk {

const char* const kSampleLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kBitmapFamily = "MS Sans Serif";

const FaceMetrics& StandInFace() {
  // Units per em, usWinAscent, usWinDescent and xAvgCharWidth of its OS/2
  // table; its advances of kSampleLetters added up.
  static const FaceMetrics kTahoma{"Tahoma", 2048, 2049, 423, 1226, 58397.0 / 2048};
  return kTahoma;
}

namespace {

// FLTK takes a name with a run of hyphens for an X font description and a
// comma for a list; a description it cannot open leaves it without a face,
// and the next measure crashes. fontconfig matches any plain family name.
bool PlainFamily(const std::string& Family) {
  if (Family.empty()) return false;
  for (char character : Family) {
    const auto c = static_cast<unsigned char>(character);
    if (c < 0x20 || c == 0x7F || c == '-' || c == ',') return false;
  }
  return true;
}

// Line breaks and tabs move the pen; they are not drawn.
bool BitmapHasAll(const HostFaces& Host, const String& Text) {
  for (std::size_t at = 0, size = 0; at < Text.size(); at += size) {
    const char32_t character = DecodeUtf8(Text, at, size);
    if (character >= 0x20 && !Host.BitmapHas(character)) return false;
  }
  return true;
}

}  // namespace

FaceChoice ChooseFace(const HostFaces& Host, const TFont& Font, const String& Text) {
  std::string family = PlainFamily(Font.Name) ? Font.Name : TFont().Name;
  const int height = Font.Height == 0 ? TFont().Height : Font.Height;
  const bool bold = Font.Style.count(fsBold) > 0;
  const bool italic = Font.Style.count(fsItalic) > 0;
  FaceChoice choice;
  choice.pen.underline = Font.Style.count(fsUnderline) > 0;

  // "MS Sans Serif" has no bold face: the platform draws its bold by
  // drawing the regular face twice, a pixel apart, at the sizes of a
  // 96-dpi screen; on finer screens the stroke grows with the size, a
  // pixel per 16. It has no slanted face either, and fewer characters
  // than the stand-in: slanted text, and text with a character it lacks,
  // is drawn whole by the stand-in.
  const bool bitmap_family = SameText(family, kBitmapFamily);
  if (bitmap_family && !italic && BitmapHasAll(Host, Text)) {
    if (const Strike* strike = Host.FindStrike(height)) {
      choice.face = std::string(" ") + kBitmapFamily;
      choice.size = strike->cell;
      choice.pen.ascent = strike->ascent;
      choice.pen.descent = strike->descent;
      choice.pen.average_width = strike->average_width;
      choice.pen.overstrike = bold ? 1 : 0;
      return choice;
    }
  }
  if (bitmap_family) family = StandInFace().family;
  const bool face_bold = bold && !bitmap_family;
  const FaceMetrics& metrics = Host.Metrics(family, face_bold, italic);

  // A negative height is the character height (the em) in pixels; a
  // positive one the cell's. Sizes beyond any screen are cut to one.
  constexpr long long kLargest = 2048;
  const long long pixels = std::min(std::llabs(height), kLargest);
  double em = static_cast<double>(pixels);
  if (height > 0) em = em * metrics.units_per_em / (metrics.win_ascent + metrics.win_descent);
  // Another face than the stand-in is made as narrow as the stand-in.
  const double narrowest = StandInFace().sample_width;
  if (bitmap_family && !SameText(metrics.family, StandInFace().family) &&
      metrics.sample_width > narrowest) {
    em *= narrowest / metrics.sample_width;
  }
  const int size = std::max(1, static_cast<int>(em + 0.5));
  const double scale = static_cast<double>(size) / metrics.units_per_em;
  choice.size = size;
  choice.pen.ascent = static_cast<int>(std::lround(metrics.win_ascent * scale));
  choice.pen.descent = static_cast<int>(std::lround(metrics.win_descent * scale));
  choice.pen.average_width = static_cast<int>(std::lround(metrics.average_width * scale));
  if (bold && bitmap_family) choice.pen.overstrike = std::max(1, size / 16);
  // FLTK's style prefix, then the family.
  const char style = face_bold && italic ? 'P' : face_bold ? 'B' : italic ? 'I' : ' ';
  choice.face = std::string(1, style) + family;
  return choice;
}

}  // namespace vcl::fltk
