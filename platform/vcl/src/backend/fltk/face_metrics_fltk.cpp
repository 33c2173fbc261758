/*
 * Finds the face fontconfig matches to a family and style, and reads from it, in the face's own
 * units, the figures for laying out text. MetricsOf answers from its cache or opens the matched
 * file with FreeType, reads the metrics and, if another family than the wanted one turned up,
 * measures a sample line to get a narrowing factor. The FreeType library and the cache last as
 * long as the process. Results are kept, so fonts must be added to fontconfig before a family is
 * first asked for.
 */
#include "backend/fltk/face_metrics_fltk.h"

#include <map>
#include <memory>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "text/same_text.h"

namespace vcl::fltk {

namespace {

// A line of the kind the forms show, to compare the widths of two faces.
constexpr const char* kSample = "Bitte beenden Sie alle Programme und starten Sie den Rechner (PC) neu.";

struct PatternDeleter {
    void operator()(FcPattern* Pattern) const { FcPatternDestroy(Pattern); }
};
using PatternHolder = std::unique_ptr<FcPattern, PatternDeleter>;

struct LibraryDeleter {
    void operator()(FT_Library Library) const { FT_Done_FreeType(Library); }
};
struct FaceDeleter {
    void operator()(FT_Face Face) const { FT_Done_Face(Face); }
};
using FaceHolder = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

FT_Library Library()
{
    // Opened on first use; a failed start is kept as null, which OpenMatch checks for before it
    // opens a face.
    static std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library = [] {
        FT_Library opened = nullptr;
        if (FT_Init_FreeType(&opened) != 0) opened = nullptr;
        return std::unique_ptr<FT_LibraryRec_, LibraryDeleter>(opened);
    }();
    return library.get();
}

// The face fontconfig picks for Family, and its family name; null when
// there is none or it cannot be read.
FaceHolder OpenMatch(const std::string& Family, bool Bold, bool Italic, std::string& Found)
{
    PatternHolder pattern(FcPatternCreate());
    if (!pattern || Library() == nullptr) return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternHolder match(FcFontMatch(nullptr, pattern.get(), &result));
    // Both strings belong to match and go with it, so the family is copied into Found.
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch) {
        Found = reinterpret_cast<const char*>(family);
    }
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), reinterpret_cast<const char*>(file), index, &face) != 0) return nullptr;
    // Held before the units check, so that the early return closes the face too.
    FaceHolder holder(face);
    // Bitmap faces have no units to scale.
    if (face->units_per_EM == 0) return nullptr;
    return holder;
}

double SampleWidthOf(FT_Face Face)
{
    double width = 0;
    for (const char* c = kSample; *c != '\0'; ++c) {
        FT_UInt glyph = FT_Get_Char_Index(Face, static_cast<unsigned char>(*c));
        // Unscaled advances are in font units; dividing their sum by the units per em makes faces
        // of different grids comparable.
        if (FT_Load_Glyph(Face, glyph, FT_LOAD_NO_SCALE) == 0) width += static_cast<double>(Face->glyph->advance.x);
    }
    return width / Face->units_per_EM;
}

FaceMetrics Read(FT_Face Face)
{
    FaceMetrics metrics;
    metrics.units_per_em = Face->units_per_EM;
    auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF; a cell of no height is turned down
    // as well.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        metrics.win_ascent = os2->usWinAscent;
        metrics.win_descent = os2->usWinDescent;
        metrics.average_width = os2->xAvgCharWidth;
    } else {
        metrics.win_ascent = Face->ascender;
        // FreeType's descender is negative below the base line, while win_descent counts
        // downwards.
        metrics.win_descent = -Face->descender;
        metrics.average_width = Face->units_per_EM / 2.0;
    }
    return metrics;
}

}  // namespace

const FaceMetrics& MetricsOf(const std::string& Family, bool Bold, bool Italic, const std::string& Wanted,
                             double WantedSampleWidth)
{
    static std::map<std::string, FaceMetrics> known;
    // Wanted is not in the key: a family and style keep the factor of their first call.
    const std::string key = std::string(Bold ? "B" : "-") + (Italic ? "I" : "-") + Family;
    auto found = known.find(key);
    if (found != known.end()) return found->second;

    // If no face opens, the struct's defaults are cached and returned.
    FaceMetrics metrics;
    std::string matched;
    if (FaceHolder face = OpenMatch(Family, Bold, Italic, matched)) {
        metrics = Read(face.get());
        if (!Wanted.empty() && !SameText(matched, Wanted)) {
            const double width = SampleWidthOf(face.get());
            // A sample 40 em wide against a wanted 30 gives 0.75; a narrower face keeps 1.
            if (width > WantedSampleWidth) metrics.width_factor = WantedSampleWidth / width;
        }
    }
    return known.emplace(key, metrics).first->second;
}

}  // namespace vcl::fltk
