// Which face draws a text, at which size and with which pen: decided from
// what the host offers (a table of hosts here).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>

#include "backend/fltk/face_choice.h"

namespace {

using vcl::fltk::FaceChoice;
using vcl::fltk::FaceMetrics;
using vcl::fltk::Strike;

// A host with the bitmap face at 11 and 13 pixels (Western characters
// only), Tahoma as Debian's fonts-wine has it, or DejaVu Sans in its place.
class FakeHost : public vcl::fltk::HostFaces {
 public:
  explicit FakeHost(bool WithStandIn) : with_stand_in_(WithStandIn) {}

  const Strike* FindStrike(int Height) const override {
    for (const Strike& strike : strikes_) {
      if (Height == -strike.character_height || Height == strike.cell) return &strike;
    }
    return nullptr;
  }
  bool BitmapHas(char32_t Character) const override { return Character < 0x250; }
  const FaceMetrics& Metrics(const std::string& Family, bool Bold, bool Italic) const override {
    asked_ = std::make_tuple(Family, Bold, Italic);
    if (with_stand_in_ && Family == "Tahoma") return vcl::fltk::StandInFace();
    return dejavu_;
  }

  mutable std::tuple<std::string, bool, bool> asked_;

 private:
  bool with_stand_in_;
  Strike strikes_[2] = {{11, 13, 11, 2, 5}, {13, 16, 13, 3, 7}};
  // A fifth wider than the stand-in.
  FaceMetrics dejavu_{"DejaVu Sans", 2048, 1901,
                      483,           1038, vcl::fltk::StandInFace().sample_width * 1.2};
};

TFont MakeFont(const char* Name, int Height, TFontStyles Style) {
  TFont font;
  font.Name = Name;
  font.Height = Height;
  font.Style = Style;
  return font;
}

TEST(FaceChoice, FromWhatTheHostOffers) {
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
      {"ms sans serif",
       -13,
       {fsBold},
       "\xc3\x84rger",
       true,
       {" MS Sans Serif", 16, {1, 13, 3, 7}},
       ""},
      {"MS Sans Serif", 16, {}, "Hallo", true, {" MS Sans Serif", 16, {0, 13, 3, 7}}, ""},
      {"MS Sans Serif",
       -13,
       {fsUnderline},
       "A\tB\r\nC",
       true,
       {" MS Sans Serif", 16, {0, 13, 3, 7, true}},
       ""},
      // Zero, and a name FLTK would misread: the default font.
      {"MS Sans Serif", 0, {}, "Hallo", true, {" MS Sans Serif", 13, {0, 11, 2, 5}}, ""},
      {"-*-helvetica-*", -11, {}, "Hallo", true, {" MS Sans Serif", 13, {0, 11, 2, 5}}, ""},
      // Other heights, slanted text and a character the bitmap face
      // lacks: Tahoma, bold still overstruck, a pixel per 16.
      {"MS Sans Serif", -32, {}, "Hallo", true, {" Tahoma", 32, {0, 32, 7, 19}}, "Tahoma"},
      {"MS Sans Serif", -32, {fsBold}, "Hallo", true, {" Tahoma", 32, {2, 32, 7, 19}}, "Tahoma"},
      {"MS Sans Serif", -11, {fsItalic}, "Hallo", true, {"ITahoma", 11, {0, 11, 2, 7}}, "Tahoma"},
      {"MS Sans Serif",
       -11,
       {fsBold},
       "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
       true,
       {" Tahoma", 11, {1, 11, 2, 7}},
       "Tahoma"},
      // A positive height is the cell's: 2472 units of Tahoma to 2048 of
      // its em.
      {"MS Sans Serif", 40, {}, "Hallo", true, {" Tahoma", 33, {0, 33, 7, 20}}, "Tahoma"},
      // Without Tahoma, a wider face is made as narrow.
      {"MS Sans Serif", -32, {}, "Hallo", false, {" Tahoma", 27, {0, 25, 6, 14}}, "Tahoma"},
      // Any other family: as fontconfig matches it, bold from its face.
      {"Arial", -20, {fsBold, fsItalic}, "Hallo", true, {"PArial", 20, {0, 19, 5, 10}}, "Arial"},
      // Heights beyond any screen are cut to one.
      {"MS Sans Serif",
       INT_MIN,
       {},
       "Hallo",
       true,
       {" Tahoma", 2048, {0, 2049, 423, 1226}},
       "Tahoma"},
  };
  for (const Case& c : kCases) {
    FakeHost host(c.with_stand_in);
    const FaceChoice chosen =
        vcl::fltk::ChooseFace(host, MakeFont(c.name, c.height, c.style), c.text);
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

}  // namespace
