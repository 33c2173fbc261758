// Which face draws a text, at which size and with which pen: decided from
// what the host offers (a table of hosts here), and what this host offers
// from the faces of fonts-wine.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>


#include "backend/fltk/face_choice.h"
#include "backend/fltk/font_resolver_fltk.h"
#include "text/accelerator.h"
#include "text/encoding.h"
#include "text/visual_order.h"

namespace {

using vcl::fltk::FaceChoice;
using vcl::fltk::FaceMetrics;
using vcl::fltk::Strike;

// A host with the bitmap face at 11 and 13 pixels (Western characters
// only), Tahoma as Debian's fonts-wine has it, or DejaVu Sans in its place.
class FakeHost : public vcl::fltk::HostFaces {
public:
    explicit FakeHost(bool WithStandIn) : with_stand_in_(WithStandIn) {}

    const Strike* FindStrike(int Height) const override
    {
        for (const Strike& strike : strikes_) {
            if (Height == -strike.character_height || Height == strike.cell) return &strike;
        }
        return nullptr;
    }
    bool BitmapHas(char32_t Character) const override { return Character < 0x250; }
    const FaceMetrics& Metrics(const std::string& Family, bool Bold, bool Italic) const override
    {
        asked_ = std::make_tuple(Family, Bold, Italic);
        if (with_stand_in_ && Family == "Tahoma") return tahoma_;
        return dejavu_;
    }

    mutable std::tuple<std::string, bool, bool> asked_;

private:
    bool with_stand_in_;
    Strike strikes_[2] = {{11, 13, 11, 2, 5}, {13, 16, 13, 3, 7}};
    FaceMetrics tahoma_{"Tahoma", 2048, 2049, 423, 1000, 32.3359};
    FaceMetrics dejavu_{"DejaVu Sans", 2048, 1901, 483, 1038, 38.8};
};

TFont MakeFont(const char* Name, int Height, TFontStyles Style)
{
    TFont font;
    font.Name = Name;
    font.Height = Height;
    font.Style = Style;
    return font;
}

TEST(FaceChoice, FromWhatTheHostOffers)
{
    struct Case {
        const char* name;
        int height;
        TFontStyles style;
        const char* text;
        bool with_stand_in;
        FaceChoice expected;
        const char* asked;  // the family whose metrics are read, "" for none
    };
    const Case kCases[] = {
        // The bitmap face where it has the height and every character;
        // bold overstruck by a pixel.
        {"MS Sans Serif", -11, {}, "Hallo", true, {" MS Sans Serif", 13, {0, 11, 2, 5}}, ""},
        {"ms sans serif", -13, {fsBold}, "\xc3\x84rger", true, {" MS Sans Serif", 16, {1, 13, 3, 7}}, ""},
        {"MS Sans Serif", 16, {}, "Hallo", true, {" MS Sans Serif", 16, {0, 13, 3, 7}}, ""},
        {"MS Sans Serif", -13, {fsUnderline}, "A\tB\r\nC", true, {" MS Sans Serif", 16, {0, 13, 3, 7, true}}, ""},
        // Zero, and a name FLTK would misread: the default font.
        {"MS Sans Serif", 0, {}, "Hallo", true, {" MS Sans Serif", 13, {0, 11, 2, 5}}, ""},
        {"-*-helvetica-*", -11, {}, "Hallo", true, {" MS Sans Serif", 13, {0, 11, 2, 5}}, ""},
        // Other heights, slanted text and a character the bitmap face
        // lacks: Tahoma, bold still overstruck, a pixel per 16.
        {"MS Sans Serif", -32, {}, "Hallo", true, {" Tahoma", 32, {0, 32, 7, 16}}, "Tahoma"},
        {"MS Sans Serif", -32, {fsBold}, "Hallo", true, {" Tahoma", 32, {2, 32, 7, 16}}, "Tahoma"},
        {"MS Sans Serif", -11, {fsItalic}, "Hallo", true, {"ITahoma", 11, {0, 11, 2, 5}}, "Tahoma"},
        {"MS Sans Serif", -11, {fsBold}, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", true, {" Tahoma", 11, {1, 11, 2, 5}},
         "Tahoma"},
        // A positive height is the cell's: 2472 units of Tahoma to 2048 of
        // its em.
        {"MS Sans Serif", 40, {}, "Hallo", true, {" Tahoma", 33, {0, 33, 7, 16}}, "Tahoma"},
        // Without Tahoma, a wider face is made as narrow.
        {"MS Sans Serif", -32, {}, "Hallo", false, {" Tahoma", 27, {0, 25, 6, 14}}, "Tahoma"},
        // Any other family: as fontconfig matches it, bold from its face.
        {"Arial", -20, {fsBold, fsItalic}, "Hallo", true, {"PArial", 20, {0, 19, 5, 10}}, "Arial"},
        // Heights beyond any screen are cut to one.
        {"MS Sans Serif", INT_MIN, {}, "Hallo", true, {" Tahoma", 2048, {0, 2049, 423, 1000}}, "Tahoma"},
    };
    for (const Case& c : kCases) {
        FakeHost host(c.with_stand_in);
        const FaceChoice chosen = vcl::fltk::ChooseFace(host, MakeFont(c.name, c.height, c.style), c.text);
        const std::string where = std::string(c.name) + " " + std::to_string(c.height) + " " + c.text;
        EXPECT_EQ(chosen.face, c.expected.face) << where;
        EXPECT_EQ(chosen.size, c.expected.size) << where;
        EXPECT_EQ(chosen.pen.overstrike, c.expected.pen.overstrike) << where;
        EXPECT_EQ(chosen.pen.ascent, c.expected.pen.ascent) << where;
        EXPECT_EQ(chosen.pen.descent, c.expected.pen.descent) << where;
        EXPECT_EQ(chosen.pen.average_width, c.expected.pen.average_width) << where;
        EXPECT_EQ(chosen.pen.underline, c.expected.pen.underline) << where;
        EXPECT_EQ(std::get<0>(host.asked_), c.asked) << where;
    }
}

TEST(FaceChoice, CombiningMarksAndCharacters)
{
    struct Case {
        const char* text;
        char32_t character;
        int size;
        bool mark;
    };
    const Case kCases[] = {
        {"A", U'A', 1, false},
        {"\xcc\x81", 0x0301, 2, true},            // combining acute accent
        {"\xd6\xb8", 0x05B8, 2, true},            // Hebrew point qamats
        {"\xd7\xa9", 0x05E9, 2, false},           // Hebrew letter shin
        {"\xf0\x9f\x98\x80", 0x1F600, 4, false},  // grinning face
        {"\xe2\x83\x9d", 0x20DD, 3, true},        // combining enclosing circle
        // Bytes that start no character: Windows-1252, a byte each.
        {"\xfc", 0xFC, 1, false},
        {"\x80", 0x20AC, 1, false},
        {"\xe2\x82", 0xE2, 1, false},
        {"\xc0\xaf", 0xC0, 1, false},             // overlong
        {"\xed\xa0\x80", 0xED, 1, false},         // surrogate
    };
    for (const Case& c : kCases) {
        std::size_t size = 0;
        EXPECT_EQ(vcl::DecodeUtf8(c.text, 0, size), c.character) << c.text;
        EXPECT_EQ(size, static_cast<std::size_t>(c.size)) << c.text;
        EXPECT_EQ(vcl::IsCombiningMark(c.character), c.mark) << c.text;
    }
}

// Labels show "&" as the accelerator's mark.
TEST(Accelerators, ShownAsThePlatformDrawsThem)
{
    struct Case {
        const char* caption;
        const char* shown;
        std::vector<std::size_t> marks;  // offset and size of each
    };
    const Case kCases[] = {
        {"", "", {}},
        {"Hallo", "Hallo", {}},
        {"&Hallo", "Hallo", {0, 1}},
        {"Ha&llo", "Hallo", {2, 1}},
        {"A && B", "A & B", {}},
        {"&&&x", "&x", {1, 1}},
        {"Ende&", "Ende&", {}},
        {"&", "&", {}},
        {"&&", "&", {}},
        {"&a&b", "ab", {1, 1}},
        {"&\xc3\x84rger", "\xc3\x84rger", {0, 2}},
        {"T&ab\t&x", "Tab\tx", {1, 1}},
        {"Tab\t&x", "Tab\tx", {}},
        {"&eins\r\nz&wei\n&drei\t&", "eins\r\nzwei\ndrei\t&", {0, 1, 7, 1, 11, 1}},
        {"Zeile&\nzwei", "Zeile\nzwei", {5, 1}},
    };
    for (const Case& c : kCases) {
        const vcl::ShownCaption shown = vcl::ShowAccelerators(c.caption);
        EXPECT_EQ(shown.text, c.shown) << c.caption;
        std::vector<std::size_t> marks;
        for (const vcl::ShownCaption::Mark& mark : shown.marks) {
            marks.push_back(mark.offset);
            marks.push_back(mark.size);
        }
        EXPECT_EQ(marks, c.marks) << c.caption;
    }
}

// Hebrew and Arabic right to left within a line written left to right, as
// the platform shows them: numbers among them left to right, marks with
// their letters, the neutrals after the last of them in place.
TEST(VisualOrder, RightToLeftRunsReversed)
{
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case kCases[] = {
        {"", ""},
        {"Hallo Welt 12", "Hallo Welt 12"},
        {"\xd7\x90\xd7\x91", "\xd7\x91\xd7\x90"},  // alef bet
        {"x\xd7\x90\xd7\x91 12 \xd7\x92 y", "x\xd7\x92 12 \xd7\x91\xd7\x90 y"},
        {"\xd7\x90 1.5, 20", "20 ,1.5 \xd7\x90"},
        {"12 \xd7\x90", "12 \xd7\x90"},
        {"\xd7\x90\xd6\xb8\xd7\x91", "\xd7\x91\xd7\x90\xd6\xb8"},  // qamats stays on alef
        {"\xd8\xa7\xd8\xa8\tx", "\xd8\xa8\xd8\xa7\tx"},                 // a tab ends the run
        {"\xd7\x90!", "\xd7\x90!"},
    };
    for (const Case& c : kCases) {
        std::vector<std::size_t> moved;
        const std::string line = c.line;
        const std::string shown = vcl::VisualOrder(line, &moved);
        EXPECT_EQ(shown, c.shown) << c.line;
        ASSERT_EQ(moved.size(), line.size()) << c.line;
        for (std::size_t at = 0; at < line.size(); ++at) EXPECT_EQ(shown[moved[at]], line[at]) << c.line << " " << at;
    }
}

// This host, with fonts-wine: the bitmap face's sizes with the metrics the
// platform reports for them, its characters, and Tahoma as the figures
// above describe it.
TEST(FontResolver, ReadsTheFacesOfFontsWine)
{
    vcl::fltk::FontResolver fonts;
    struct Case {
        int height;
        bool found;
        Strike strike;
    };
    const Case kCases[] = {
        {-11, true, {11, 13, 11, 2, 5}},  // 8 points
        {-13, true, {13, 16, 13, 3, 7}},  // 10 points
        {-16, true, {16, 20, 16, 4, 8}},  // 12 points
        {13, true, {11, 13, 11, 2, 5}},   // asked by its cell
        {20, true, {16, 20, 16, 4, 8}},
        {-12, false, {}},
        {-32, false, {}},
        {11, false, {}},
        {0, false, {}},
        {INT_MIN, false, {}},
    };
    for (const Case& c : kCases) {
        const Strike* strike = fonts.FindStrike(c.height);
        ASSERT_EQ(strike != nullptr, c.found) << "height " << c.height;
        if (strike == nullptr) continue;
        EXPECT_EQ(strike->cell, c.strike.cell) << "height " << c.height;
        EXPECT_EQ(strike->ascent, c.strike.ascent) << "height " << c.height;
        EXPECT_EQ(strike->descent, c.strike.descent) << "height " << c.height;
        EXPECT_EQ(strike->average_width, c.strike.average_width) << "height " << c.height;
    }
    EXPECT_TRUE(fonts.BitmapHas(0xC4));     // Ä
    EXPECT_TRUE(fonts.BitmapHas(0x20AC));   // €
    EXPECT_FALSE(fonts.BitmapHas(0x0627));  // Arabic alef
    EXPECT_FALSE(fonts.BitmapHas(0x65E5));  // 日

    const FaceMetrics& tahoma = fonts.Metrics("Tahoma", false, false);
    EXPECT_EQ(tahoma.family, "Tahoma");
    EXPECT_EQ(tahoma.units_per_em, 2048);
    EXPECT_EQ(tahoma.win_ascent, 2049);
    EXPECT_EQ(tahoma.win_descent, 423);
    EXPECT_DOUBLE_EQ(tahoma.sample_width, vcl::fltk::kStandInSampleWidth);
    // Another style is another face.
    EXPECT_NE(&fonts.Metrics("Tahoma", true, false), &tahoma);
}

// Characters the chosen face lacks come from the face fontconfig offers for
// them, in the same style; a character no face has stays with the chosen.
TEST(FontResolver, OffersFacesForOtherCharacters)
{
    vcl::fltk::FontResolver fonts;
    EXPECT_TRUE(fonts.Has(" MS Sans Serif", U'A'));
    EXPECT_FALSE(fonts.Has(" MS Sans Serif", 0x05E9));
    EXPECT_TRUE(fonts.Has(" Tahoma", 0x0627));
    EXPECT_FALSE(fonts.Has(" Tahoma", 0x05E9));
    struct Case {
        char32_t character;
        const char* face;
    };
    const Case kCases[] = {
        {0x05E9, " DejaVu Sans"},  // Hebrew shin
        {0x0301, " DejaVu Sans"},  // combining acute accent
        {0x1F600, " DejaVu Sans"},  // grinning face
        {0x10FFFD, " Tahoma"},  // a private character: no face has it
    };
    for (const Case& c : kCases) EXPECT_EQ(fonts.FaceFor(c.character, " Tahoma"), c.face) << std::hex << c.character;
    EXPECT_EQ(fonts.FaceFor(0x05E9, "BTahoma"), "BDejaVu Sans");
}

}  // namespace
