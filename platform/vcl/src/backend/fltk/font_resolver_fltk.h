// What this host offers for drawing the forms' texts, read once when the
// application connects to the display.
#ifndef VCL_BACKEND_FLTK_FONT_RESOLVER_FLTK_H
#define VCL_BACKEND_FLTK_FONT_RESOLVER_FLTK_H

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <FL/Enumerations.H>

#include "backend/fltk/face_choice.h"

struct _FcCharSet;
struct FT_LibraryRec_;

namespace vcl::fltk {

// Debian's fonts-wine holds Wine's free "MS Sans Serif", the free stand-in
// for the system's bitmap font with its sizes and widths, twice: as a
// Windows font file, which carries the metrics the platform reports for
// each size but maps no Unicode character (fontconfig finds none in it),
// and as a TrueType file holding the same bitmaps under a Unicode map,
// which is drawn. Beside them, outside fontconfig's path, the stand-in
// Tahoma.
extern const char* const kBitmapFaceFile;
extern const char* const kBitmapMetricsFile;
extern const char* const kStandInFile;

class FontResolver final : public HostFaces {
 public:
  // Adds the faces of fonts-wine to fontconfig of this process only and
  // reads the bitmap face's sizes and characters.
  FontResolver();
  ~FontResolver();
  FontResolver(const FontResolver&) = delete;
  FontResolver& operator=(const FontResolver&) = delete;

  const Strike* FindStrike(int Height) const override;
  bool BitmapHas(char32_t Character) const override;
  const FaceMetrics& Metrics(const std::string& Family, bool Bold, bool Italic) const override;

  // Whether Face, as FLTK names it, has Character.
  bool Has(const std::string& Face, char32_t Character) const;
  // The face fontconfig offers for Character in the style of Face, as
  // FLTK names it; Face itself when there is none.
  const std::string& FaceFor(char32_t Character, const std::string& Face) const;
  // FLTK's number for Face, made known to FLTK on first use.
  Fl_Font FlFace(const std::string& Face) const;

 private:
  std::unique_ptr<FT_LibraryRec_, void (*)(FT_LibraryRec_*)> library_;
  std::vector<Strike> strikes_;
  std::unique_ptr<_FcCharSet, void (*)(_FcCharSet*)> bitmap_characters_;
  mutable std::map<std::tuple<std::string, bool, bool>, FaceMetrics> metrics_;
  mutable std::map<std::string, std::unique_ptr<_FcCharSet, void (*)(_FcCharSet*)>> characters_;
  mutable std::map<std::pair<char32_t, char>, std::string> fallbacks_;
  // FLTK keeps the pointer to a face's name: the map's keys stay put.
  mutable std::map<std::string, Fl_Font> fl_faces_;
};

}  // namespace vcl::fltk

#endif
