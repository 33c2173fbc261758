#include "backend/fltk/font_resolver_fltk.h"

#include <algorithm>
#include <cstring>

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H
// After FreeType and fontconfig, which it takes for granted.
#include <fontconfig/fcfreetype.h>

#include "text/same_text.h"

namespace vcl::fltk {

const char* const kBitmapFaceFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
const char* const kBitmapMetricsFile = "/usr/share/wine/fonts/sserife.fon";
const char* const kStandInFile = "/usr/share/wine/fonts/tahoma.ttf";

namespace {

// Only the files drawn are added, so no font cache is read or written for
// them: fontconfig keeps caches per folder, and a folder added to a process
// writes its cache wherever it can, shared by every later start. The
// stand-in's bitmap strikes for a few sizes would be drawn without
// smoothing. The bitmap face is taken even where the system's setup refuses
// bitmap faces, and drawn as it was made: sharp.
std::string FaceRules() {
  return std::string(R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="file"><string>)") +
         kStandInFile + R"(</string></test>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <selectfont>
    <acceptfont>
      <pattern><patelt name="file"><string>)" +
         kBitmapFaceFile + R"(</string></patelt></pattern>
    </acceptfont>
  </selectfont>
  <match target="font">
    <test name="file"><string>)" +
         kBitmapFaceFile + R"(</string></test>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";
}

void DoneLibrary(FT_LibraryRec_* Library) {
  if (Library != nullptr) FT_Done_FreeType(Library);
}

void DestroyCharSet(FcCharSet* Set) {
  if (Set != nullptr) FcCharSetDestroy(Set);
}

using CharSetHolder = std::unique_ptr<FcCharSet, void (*)(FcCharSet*)>;

struct FaceDeleter {
  void operator()(FT_Face Face) const { FT_Done_Face(Face); }
};
using FaceHolder = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

struct PatternDeleter {
  void operator()(FcPattern* Pattern) const { FcPatternDestroy(Pattern); }
};
using PatternHolder = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
  void operator()(FcFontSet* Set) const { FcFontSetDestroy(Set); }
};

FT_Library OpenLibrary() {
  FT_Library opened = nullptr;
  return FT_Init_FreeType(&opened) == 0 ? opened : nullptr;
}

// A pattern for Family in a style as FLTK's style letter gives it, with the
// system's and the defaults' substitutions applied.
PatternHolder StylePattern(const std::string& Family, bool Bold, bool Italic) {
  PatternHolder pattern(FcPatternCreate());
  if (!pattern) return pattern;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

PatternHolder Match(const std::string& Family, bool Bold, bool Italic) {
  PatternHolder pattern = StylePattern(Family, Bold, Italic);
  FcResult result = FcResultNoMatch;
  return PatternHolder(pattern ? FcFontMatch(nullptr, pattern.get(), &result) : nullptr);
}

bool BoldStyle(char Style) { return Style == 'B' || Style == 'P'; }
bool ItalicStyle(char Style) { return Style == 'I' || Style == 'P'; }

// Whether fontconfig draws the bitmap family at Cell pixels from its file:
// a setup that sends the family to another face would draw that face with
// these metrics, and cut its texts.
bool DrawnFromFile(int Cell) {
  PatternHolder pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kBitmapFamily));
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, Cell);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternHolder match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  return match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch &&
         std::strcmp(reinterpret_cast<const char*>(file), kBitmapFaceFile) == 0;
}

// The bitmap face's cells, in pixels, and its characters, from the file
// that is drawn.
std::vector<int> ReadDrawnFile(FT_Library Library, CharSetHolder& Characters) {
  std::vector<int> cells;
  FT_Face face = nullptr;
  if (FT_New_Face(Library, kBitmapFaceFile, 0, &face) != 0) return cells;
  FaceHolder holder(face);
  for (FT_Int size = 0; size < face->num_fixed_sizes; ++size) {
    cells.push_back(static_cast<int>((face->available_sizes[size].y_ppem + 32) >> 6));
  }
  Characters.reset(FcFreeTypeCharSet(face, nullptr));
  return cells;
}

// The sizes both files have. Each size of the Windows font file is a face
// of its own with its header.
std::vector<Strike> ReadStrikes(FT_Library Library, CharSetHolder& Characters) {
  std::vector<Strike> strikes;
  const std::vector<int> cells = ReadDrawnFile(Library, Characters);
  FT_Long faces = 1;
  for (FT_Long index = 0; index < faces; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Face(Library, kBitmapMetricsFile, index, &face) != 0) break;
    FaceHolder holder(face);
    faces = face->num_faces;
    FT_WinFNT_HeaderRec header{};
    if (FT_Get_WinFNT_Header(face, &header) != 0) continue;
    const int cell = header.pixel_height;
    if (std::find(cells.begin(), cells.end(), cell) == cells.end() || !DrawnFromFile(cell))
      continue;
    if (header.ascent > cell || header.internal_leading >= cell) continue;
    Strike strike;
    strike.character_height = cell - header.internal_leading;
    strike.cell = cell;
    strike.ascent = header.ascent;
    strike.descent = cell - header.ascent;
    strike.average_width = header.avg_width;
    strikes.push_back(strike);
  }
  return strikes;
}

double SampleWidthOf(FT_Face Face) {
  double width = 0;
  for (const char* c = kSampleLetters; *c != '\0'; ++c) {
    FT_UInt glyph = FT_Get_Char_Index(Face, static_cast<unsigned char>(*c));
    if (FT_Load_Glyph(Face, glyph, FT_LOAD_NO_SCALE) == 0)
      width += static_cast<double>(Face->glyph->advance.x);
  }
  return width / Face->units_per_EM;
}

FaceMetrics ReadMetrics(FT_Face Face) {
  FaceMetrics metrics;
  metrics.units_per_em = Face->units_per_EM;
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    metrics.win_ascent = os2->usWinAscent;
    metrics.win_descent = os2->usWinDescent;
    metrics.average_width = os2->xAvgCharWidth;
  } else {
    metrics.win_ascent = Face->ascender;
    metrics.win_descent = -Face->descender;
    metrics.average_width = Face->units_per_EM / 2.0;
  }
  metrics.sample_width = SampleWidthOf(Face);
  return metrics;
}

}  // namespace

FontResolver::FontResolver()
    : library_(nullptr, DoneLibrary), bitmap_characters_(nullptr, DestroyCharSet) {
  FcConfig* config = FcConfigGetCurrent();
  const std::string rules = FaceRules();
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse);
  FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kStandInFile));
  FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kBitmapFaceFile));
  library_.reset(OpenLibrary());
  if (library_) strikes_ = ReadStrikes(library_.get(), bitmap_characters_);
}

FontResolver::~FontResolver() = default;

const Strike* FontResolver::FindStrike(int Height) const {
  for (const Strike& strike : strikes_) {
    if ((Height < 0 && Height == -strike.character_height) || (Height > 0 && Height == strike.cell))
      return &strike;
  }
  return nullptr;
}

bool FontResolver::BitmapHas(char32_t Character) const {
  return bitmap_characters_ && FcCharSetHasChar(bitmap_characters_.get(), Character) != FcFalse;
}

const FaceMetrics& FontResolver::Metrics(const std::string& Family, bool Bold, bool Italic) const {
  const auto key = std::make_tuple(Family, Bold, Italic);
  auto found = metrics_.find(key);
  if (found != metrics_.end()) return found->second;

  // Where no face can be read, the stand-in's figures.
  FaceMetrics metrics = StandInFace();
  PatternHolder match = Match(Family, Bold, Italic);
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  if (library_ && match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FT_Face face = nullptr;
    // Bitmap faces have no units to scale.
    if (FT_New_Face(library_.get(), reinterpret_cast<const char*>(file), index, &face) == 0) {
      FaceHolder holder(face);
      if (face->units_per_EM != 0) {
        metrics = ReadMetrics(face);
        if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch) {
          metrics.family = reinterpret_cast<const char*>(family);
        }
      }
    }
  }
  return metrics_.emplace(key, metrics).first->second;
}

bool FontResolver::Has(const std::string& Face, char32_t Character) const {
  if (Face.size() < 2) return false;
  if (Face.compare(1, std::string::npos, kBitmapFamily) == 0 && Face[0] == ' ')
    return BitmapHas(Character);
  auto known = characters_.find(Face);
  if (known == characters_.end()) {
    PatternHolder match = Match(Face.substr(1), BoldStyle(Face[0]), ItalicStyle(Face[0]));
    FcCharSet* set = nullptr;
    if (match && FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &set) == FcResultMatch) {
      set = FcCharSetCopy(set);
    } else {
      set = nullptr;
    }
    known = characters_.emplace(Face, CharSetHolder(set, DestroyCharSet)).first;
  }
  return known->second && FcCharSetHasChar(known->second.get(), Character) != FcFalse;
}

const std::string& FontResolver::FaceFor(char32_t Character, const std::string& Face) const {
  const char style = Face.empty() ? ' ' : Face[0];
  const auto key = std::make_pair(Character, style);
  auto known = fallbacks_.find(key);
  if (known != fallbacks_.end()) return known->second.empty() ? Face : known->second;

  // fontconfig's faces in the order it prefers them for a sans-serif
  // text in this style: the first that has the character.
  std::string found;
  PatternHolder pattern = StylePattern("sans-serif", BoldStyle(style), ItalicStyle(style));
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> faces(
      pattern ? FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result) : nullptr);
  for (int i = 0; faces && i < faces->nfont; ++i) {
    FcCharSet* set = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetCharSet(faces->fonts[i], FC_CHARSET, 0, &set) != FcResultMatch) continue;
    if (FcCharSetHasChar(set, Character) == FcFalse) continue;
    if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    found = std::string(1, style) + reinterpret_cast<const char*>(family);
    break;
  }
  const std::string& kept = fallbacks_.emplace(key, found).first->second;
  return kept.empty() ? Face : kept;
}

Fl_Font FontResolver::FlFace(const std::string& Face) const {
  auto known = fl_faces_.find(Face);
  if (known != fl_faces_.end()) return known->second;
  const Fl_Font number = FL_FREE_FONT + static_cast<Fl_Font>(fl_faces_.size());
  known = fl_faces_.emplace(Face, number).first;
  Fl::set_font(number, known->first.c_str());
  return number;
}

}  // namespace vcl::fltk
