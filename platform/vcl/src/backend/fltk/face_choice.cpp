#include "backend/fltk/face_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text/encoding.h"
#include "text/same_text.h"

namespace vcl::fltk {

const char* const kBitmapFamily = "MS Sans Serif";
const char* const kStandInFamily = "Tahoma";
const double kStandInSampleWidth = 66224.0 / 2048;

const char* SampleLine()
{
    return "Bitte beenden Sie alle Programme und starten Sie den Rechner (PC) neu.";
}

namespace {

// FLTK takes a name with a run of hyphens for an X font description and a
// comma for a list; a description it cannot open leaves it without a face,
// and the next measure crashes. fontconfig matches any plain family name.
bool PlainFamily(const std::string& Family)
{
    if (Family.empty()) return false;
    for (char character : Family) {
        const auto c = static_cast<unsigned char>(character);
        if (c < 0x20 || c == 0x7F || c == '-' || c == ',') return false;
    }
    return true;
}

// Line breaks and tabs move the pen; they are not drawn.
bool BitmapHasAll(const HostFaces& Host, const String& Text)
{
    const char* end = Text.data() + Text.size();
    for (const char* c = Text.data(); c < end;) {
        int size = 0;
        const char32_t character = DecodeCharacter(c, end, size);
        if (character >= 0x20 && !Host.BitmapHas(character)) return false;
        c += size;
    }
    return true;
}

}  // namespace

FaceChoice ChooseFace(const HostFaces& Host, const TFont& Font, const String& Text)
{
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
    if (bitmap_family) family = kStandInFamily;
    const bool face_bold = bold && !bitmap_family;
    const FaceMetrics& metrics = Host.Metrics(family, face_bold, italic);

    // A negative height is the character height (the em) in pixels; a
    // positive one the cell's. Sizes beyond any screen are cut to one.
    constexpr long long kLargest = 2048;
    const long long pixels = std::min(std::llabs(height), kLargest);
    double em = static_cast<double>(pixels);
    if (height > 0) em = em * metrics.units_per_em / (metrics.win_ascent + metrics.win_descent);
    // Another face than the stand-in is made as narrow as the stand-in.
    if (bitmap_family && !SameText(metrics.family, kStandInFamily) && metrics.sample_width > kStandInSampleWidth) {
        em *= kStandInSampleWidth / metrics.sample_width;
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

char32_t DecodeCharacter(const char* Text, const char* End, int& Size)
{
    const auto lead = static_cast<unsigned char>(*Text);
    int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    char32_t character = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (int i = 1; i < length; ++i) {
        const auto next = Text + i < End ? static_cast<unsigned char>(Text[i]) : 0;
        if ((next & 0xC0) != 0x80) length = 0;
        if (length == 0) break;
        character = (character << 6) | (next & 0x3F);
    }
    const bool shortest = length < 3 || (length == 3 && character >= 0x800) || (length == 4 && character >= 0x10000);
    if (length == 0 || !shortest || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
        Size = 1;
        return Cp1252ToUnicode(lead);
    }
    Size = length;
    return character;
}

bool IsCombiningMark(char32_t Character)
{
    // The blocks of combining marks, and the marks of Hebrew and Arabic.
    struct Range {
        char32_t first;
        char32_t last;
    };
    constexpr Range kMarks[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
        {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
        {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    };
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [Character](const Range& range) { return Character >= range.first && Character <= range.last; });
}

}  // namespace vcl::fltk
