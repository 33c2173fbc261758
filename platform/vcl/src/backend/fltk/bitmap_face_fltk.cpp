#include "backend/fltk/bitmap_face_fltk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <FL/fl_utf8.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H
// After FreeType and fontconfig, which it takes for granted.
#include <fontconfig/fcfreetype.h>

namespace vcl::fltk {

// Debian's fonts-wine holds Wine's free "MS Sans Serif", the free stand-in
// for the system's bitmap font with its sizes and widths, twice: as a
// Windows font file, which carries the metrics the platform reports for
// each size but maps no Unicode character (fontconfig finds none in it),
// and as a TrueType file holding the same bitmaps under a Unicode map,
// which is drawn.
const char* const kBitmapFamily = "MS Sans Serif";
const char* const kBitmapFaceFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

namespace {

constexpr const char* kMetricsFile = "/usr/share/wine/fonts/sserife.fon";

struct LibraryDeleter {
    void operator()(FT_Library Library) const { FT_Done_FreeType(Library); }
};
using LibraryHolder = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;

struct FaceDeleter {
    void operator()(FT_Face Face) const { FT_Done_Face(Face); }
};
using FaceHolder = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

struct PatternDeleter {
    void operator()(FcPattern* Pattern) const { FcPatternDestroy(Pattern); }
};
using PatternHolder = std::unique_ptr<FcPattern, PatternDeleter>;

struct CharSetDeleter {
    void operator()(FcCharSet* Set) const { FcCharSetDestroy(Set); }
};
using CharSetHolder = std::unique_ptr<FcCharSet, CharSetDeleter>;

struct KnownStrike {
    int character_height;
    Strike strike;
};

struct BitmapFace {
    std::vector<KnownStrike> strikes;
    CharSetHolder characters;
};

// What the drawn file has: the cells of its strikes, in pixels, and its
// characters.
std::vector<int> ReadDrawnFile(FT_Library Library, CharSetHolder& Characters)
{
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

// Whether fontconfig draws the family at Cell pixels from the file: a setup
// that sends the family to another face would draw that face with these
// metrics, and cut its texts.
bool DrawnFromFile(int Cell)
{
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

// The sizes both files have. Each size of the Windows font file is a face
// of its own with its header.
BitmapFace Read()
{
    BitmapFace bitmap;
    FT_Library opened = nullptr;
    if (FT_Init_FreeType(&opened) != 0) return bitmap;
    LibraryHolder library(opened);
    const std::vector<int> cells = ReadDrawnFile(library.get(), bitmap.characters);
    FT_Long faces = 1;
    for (FT_Long index = 0; index < faces; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(library.get(), kMetricsFile, index, &face) != 0) break;
        FaceHolder holder(face);
        faces = face->num_faces;
        FT_WinFNT_HeaderRec header{};
        if (FT_Get_WinFNT_Header(face, &header) != 0) continue;
        const int cell = header.pixel_height;
        if (std::find(cells.begin(), cells.end(), cell) == cells.end() || !DrawnFromFile(cell)) continue;
        if (header.ascent > cell || header.internal_leading >= cell) continue;
        KnownStrike known{};
        known.character_height = cell - header.internal_leading;
        known.strike.cell = cell;
        known.strike.ascent = header.ascent;
        known.strike.descent = cell - header.ascent;
        known.strike.average_width = header.avg_width;
        bitmap.strikes.push_back(known);
    }
    return bitmap;
}

const BitmapFace& Face()
{
    static const BitmapFace face = Read();
    return face;
}

}  // namespace

bool FindStrike(int Height, Strike& Found)
{
    for (const KnownStrike& known : Face().strikes) {
        if ((Height < 0 && Height == -known.character_height) || (Height > 0 && Height == known.strike.cell)) {
            Found = known.strike;
            return true;
        }
    }
    return false;
}

bool HasCharacters(const String& Text)
{
    const FcCharSet* characters = Face().characters.get();
    if (characters == nullptr) return false;
    const char* end = Text.data() + Text.size();
    for (const char* c = Text.data(); c < end;) {
        int size = 0;
        const unsigned character = fl_utf8decode(c, end, &size);
        // Line breaks and tabs move the pen; they are not drawn.
        if (character >= 0x20 && FcCharSetHasChar(characters, character) == FcFalse) return false;
        c += std::max(size, 1);
    }
    return true;
}

}  // namespace vcl::fltk
