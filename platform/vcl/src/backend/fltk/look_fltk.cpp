#include "backend/fltk/look_fltk.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <fontconfig/fontconfig.h>

#include "dfm/dfm_tree.h"

namespace vcl::fltk {

namespace {

// Debian's fonts-wine keeps its faces outside fontconfig's path; among them
// is a free face with Tahoma's metrics, which stands in for the bitmap
// "MS Sans Serif" (that one exists only at three sizes and without bold).
constexpr const char* kWineFontDir = "/usr/share/wine/fonts";

// Rules for those faces: their bitmap strikes for a few sizes are drawn
// without smoothing, and the outlines of their bold face are not bold. Bold
// is made from the regular face instead, which is also how Windows draws
// "MS Sans Serif" bold. Rules go in before the folder, so the scan of it
// already leaves the bold face out.
constexpr const char* kWineFontRules = R"(<?xml version="1.0"?>
<fontconfig>
  <selectfont>
    <rejectfont><glob>/usr/share/wine/fonts/tahomabd.ttf</glob></rejectfont>
  </selectfont>
  <match target="font">
    <test name="file" compare="contains"><string>/usr/share/wine/fonts/</string></test>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

struct Substitute {
    const char* name;
    const char* face;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Tahoma"},
};

// FLTK keeps the pointer to a face's name, so names must stay put.
std::deque<std::string> g_face_names;
std::map<std::string, Fl_Font> g_faces;
Fl_Font g_next_face = FL_FREE_FONT;

// FLTK takes a name with a run of hyphens for an X font description and a
// comma for a list; a description it cannot open leaves it without a face,
// and the next measure crashes. fontconfig matches any plain family name.
bool PlainFamily(const std::string& Family)
{
    if (Family.empty()) return false;
    for (unsigned char c : Family) {
        if (c < 0x20 || c == 0x7F || c == '-' || c == ',') return false;
    }
    return true;
}

Fl_Font FaceFor(const TFont& Font)
{
    std::string family = PlainFamily(Font.Name) ? Font.Name : TFont().Name;
    for (const Substitute& substitute : kSubstitutes) {
        if (SameText(family, substitute.name)) family = substitute.face;
    }
    bool bold = Font.Style.count(fsBold) > 0;
    bool italic = Font.Style.count(fsItalic) > 0;
    // FLTK's style prefix, then the family. A family fontconfig lacks falls
    // back to its sans face; FLTK's own lists of families lose the style.
    std::string name = std::string(1, bold && italic ? 'P' : bold ? 'B' : italic ? 'I' : ' ') + family;
    auto known = g_faces.find(name);
    if (known != g_faces.end()) return known->second;

    g_face_names.push_back(name);
    Fl_Font face = g_next_face++;
    Fl::set_font(face, g_face_names.back().c_str());
    g_faces.emplace(name, face);
    return face;
}

}  // namespace

void AddHostFonts()
{
    FcConfig* config = FcConfigGetCurrent();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kWineFontRules), FcFalse);
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kWineFontDir));
}

void SelectFont(const TFont& Font)
{
    // A negative height is the character height in pixels, which is what
    // fontconfig's pixel size means; a positive one includes the leading,
    // taken here as the size too, as no form here uses it. Zero asks for
    // the default size; sizes beyond any screen are cut to one.
    constexpr long long kLargest = 2048;
    const long long height = Font.Height == 0 ? TFont().Height : Font.Height;
    const int size = static_cast<int>(std::min(std::llabs(height), kLargest));
    fl_font(FaceFor(Font), size);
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
