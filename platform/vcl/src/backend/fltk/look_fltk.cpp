#include "backend/fltk/look_fltk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <fontconfig/fontconfig.h>

#include "backend/fltk/bitmap_face_fltk.h"
#include "backend/fltk/face_metrics_fltk.h"
#include "text/same_text.h"

namespace vcl::fltk {

namespace {

// Debian's fonts-wine keeps outside fontconfig's path a free face with
// Tahoma's metrics, which stands in for the bitmap "MS Sans Serif" at the
// sizes the bitmap face lacks. Only the files drawn are added, so no font
// cache is read or written for them: fontconfig keeps caches per folder,
// and a folder added to a process writes its cache wherever it can, shared
// by every later start.
constexpr const char* kMetricFace = "/usr/share/wine/fonts/tahoma.ttf";

// The metric face's bitmap strikes for a few sizes would be drawn without
// smoothing. The bitmap face is taken even where the system's setup refuses
// bitmap faces, and drawn as it was made: sharp.
std::string FaceRules()
{
    return std::string(R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="file"><string>)") + kMetricFace + R"(</string></test>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <selectfont>
    <acceptfont>
      <pattern><patelt name="file"><string>)" + kBitmapFaceFile + R"(</string></patelt></pattern>
    </acceptfont>
  </selectfont>
  <match target="font">
    <test name="file"><string>)" + kBitmapFaceFile + R"(</string></test>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";
}

// "MS Sans Serif" has no bold face: Windows draws its bold by drawing the
// regular face twice, a pixel apart, at the sizes of a 96-dpi screen; on
// finer screens the stroke grows with the size, a pixel per 16. Without the stand-in face, fontconfig's
// default face is drawn as narrow as the stand-in would be (its width of a
// sample line per em given here), so the texts keep the widths designed.
struct Substitute {
    const char* name;
    const char* face;
    bool overstrike_bold;
    double sample_width;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Tahoma", true, 32.3359},
};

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

// FLTK keeps the pointer to a face's name, so names must stay put.
std::deque<std::string> g_face_names;
std::map<std::string, Fl_Font> g_faces;
Fl_Font g_next_face = FL_FREE_FONT;

Fl_Font FlFace(const std::string& Name)
{
    auto known = g_faces.find(Name);
    if (known != g_faces.end()) return known->second;
    g_face_names.push_back(Name);
    Fl_Font face = g_next_face++;
    Fl::set_font(face, g_face_names.back().c_str());
    g_faces.emplace(Name, face);
    return face;
}

// The bitmap "MS Sans Serif" at the sizes it has, as the platform draws it:
// its own bitmaps and widths, bold overstruck by a pixel. It has no slanted
// face, and fewer characters than the metric face: slanted text, and text
// with a character it lacks, is drawn whole by the metric face.
bool SelectStrike(const std::string& Family, const TFont& Font, const String& Text, Pen& Pen)
{
    Strike strike;
    if (!SameText(Family, kBitmapFamily) || Font.Style.count(fsItalic) > 0) return false;
    if (!FindStrike(Font.Height == 0 ? TFont().Height : Font.Height, strike) || !HasCharacters(Text)) return false;
    Pen.ascent = strike.ascent;
    Pen.descent = strike.descent;
    Pen.average_width = strike.average_width;
    Pen.overstrike = Font.Style.count(fsBold) > 0 ? 1 : 0;
    fl_font(FlFace(std::string(" ") + kBitmapFamily), strike.cell);
    return true;
}

}  // namespace

void AddHostFonts()
{
    FcConfig* config = FcConfigGetCurrent();
    const std::string rules = FaceRules();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse);
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kMetricFace));
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kBitmapFaceFile));
}

Pen SelectFont(const TFont& Font, const String& Text)
{
    std::string family = PlainFamily(Font.Name) ? Font.Name : TFont().Name;
    Pen pen;
    if (SelectStrike(family, Font, Text, pen)) return pen;
    bool overstrike = false;
    std::string wanted;
    double wanted_width = 0;
    for (const Substitute& substitute : kSubstitutes) {
        if (!SameText(family, substitute.name)) continue;
        family = substitute.face;
        wanted = substitute.face;
        overstrike = substitute.overstrike_bold;
        wanted_width = substitute.sample_width;
    }
    const bool bold = Font.Style.count(fsBold) > 0;
    const bool italic = Font.Style.count(fsItalic) > 0;
    const bool face_bold = bold && !overstrike;
    // FLTK's style prefix, then the family. A family fontconfig lacks falls
    // back to its sans face.
    const char style = face_bold && italic ? 'P' : face_bold ? 'B' : italic ? 'I' : ' ';

    const FaceMetrics& metrics = MetricsOf(family, face_bold, italic, wanted, wanted_width);
    // A negative height is the character height (the em) in pixels; a
    // positive one the cell's. Zero asks for the default; sizes beyond any
    // screen are cut to one.
    constexpr long long kLargest = 2048;
    const long long height = std::min(std::llabs(Font.Height == 0 ? TFont().Height : Font.Height), kLargest);
    double em = static_cast<double>(height);
    if (Font.Height > 0) em = em * metrics.units_per_em / (metrics.win_ascent + metrics.win_descent);
    // A face other than the one asked for is made as narrow as that one.
    em *= metrics.width_factor;
    const int size = std::max(1, static_cast<int>(em + 0.5));
    pen.ascent = static_cast<int>(std::lround(metrics.win_ascent * static_cast<double>(size) / metrics.units_per_em));
    pen.descent = static_cast<int>(std::lround(metrics.win_descent * static_cast<double>(size) / metrics.units_per_em));
    pen.average_width = static_cast<int>(std::lround(metrics.average_width * static_cast<double>(size) / metrics.units_per_em));
    if (bold && overstrike) pen.overstrike = std::max(1, size / 16);
    fl_font(FlFace(std::string(1, style) + family), size);
    return pen;
}

int CharacterSize(const char* Text, const char* End)
{
    const int size = fl_utf8len1(*Text);
    return size < 1 || size > End - Text ? 1 : size;
}

double TextWidth(const Pen& Pen, const char* Text, const char* End)
{
    // Measured in pieces: the X font library reports a text's advance in
    // 16 bits, which a few thousand characters overrun.
    constexpr int kPiece = 256;
    double width = 0;
    while (Text < End) {
        const char* piece_end = Text;
        int characters = 0;
        while (piece_end < End && piece_end - Text < kPiece) {
            piece_end += CharacterSize(piece_end, End);
            ++characters;
        }
        width += fl_width(Text, static_cast<int>(piece_end - Text));
        width += static_cast<double>(characters) * Pen.overstrike;
        Text = piece_end;
    }
    return width;
}

std::vector<Line> SplitLines(const String& Text)
{
    std::vector<Line> lines;
    const char* begin = Text.data();
    const char* end = begin + Text.size();
    const char* start = begin;
    for (const char* c = begin; c < end; ++c) {
        if (*c != '\r' && *c != '\n') continue;
        lines.push_back({start, c});
        if (*c == '\r' && c + 1 < end && c[1] == '\n') ++c;
        start = c + 1;
    }
    lines.push_back({start, end});
    return lines;
}

double NextTabStop(const Pen& Pen, double Offset)
{
    const double stop = 8.0 * std::max(1, Pen.average_width);
    return (std::floor(Offset / stop) + 1) * stop;
}

double LineWidth(const Pen& Pen, const Line& Line)
{
    double width = 0;
    const char* segment = Line.begin;
    for (const char* c = Line.begin; c <= Line.end; ++c) {
        if (c < Line.end && *c != '\t') continue;
        width += TextWidth(Pen, segment, c);
        if (c < Line.end) width = NextTabStop(Pen, width);
        segment = c + 1;
    }
    // Overstruck bold reaches past the last advance by its shift, which the
    // platform counts in a text's extent once.
    if (width > 0) width += Pen.overstrike;
    return width;
}

void DrawText(const Pen& Pen, const char* Text, const char* End, double X, int Baseline)
{
    if (Pen.overstrike == 0) {
        fl_draw(Text, static_cast<int>(End - Text), static_cast<int>(std::lround(X)), Baseline);
        return;
    }
    while (Text < End) {
        const int size = CharacterSize(Text, End);
        const int left = static_cast<int>(std::lround(X));
        for (int shift = 0; shift <= Pen.overstrike; ++shift) fl_draw(Text, size, left + shift, Baseline);
        X += fl_width(Text, size) + Pen.overstrike;
        Text += size;
    }
}

Fl_Color ToFlColor(TColor Color)
{
    auto value = static_cast<std::uint32_t>(Color);
    switch (value) {
    case static_cast<std::uint32_t>(clWindow): return fl_rgb_color(255, 255, 255);
    case static_cast<std::uint32_t>(clWindowText): return fl_rgb_color(0, 0, 0);
    case static_cast<std::uint32_t>(clBtnFace): return fl_rgb_color(212, 208, 200);
    default: break;
    }
    return fl_rgb_color(static_cast<uchar>(value & 0xFF), static_cast<uchar>((value >> 8) & 0xFF),
                        static_cast<uchar>((value >> 16) & 0xFF));
}

}  // namespace vcl::fltk
