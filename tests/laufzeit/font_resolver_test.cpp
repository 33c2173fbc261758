// What this host offers: the faces of fonts-wine, and fontconfig's faces for
// the characters they lack.
#include <gtest/gtest.h>

#include <climits>

#include "backend/fltk/face_choice.h"
#include "backend/fltk/font_resolver_fltk.h"

namespace {

using vcl::fltk::FaceMetrics;
using vcl::fltk::Strike;

// This host, with fonts-wine: the bitmap face's sizes with the metrics the
// platform reports for them, its characters, and Tahoma as the figures
// above describe it.
TEST(FontResolver, ReadsTheFacesOfFontsWine) {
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

  // The stand-in's figures are the face's own.
  const FaceMetrics& tahoma = fonts.Metrics("Tahoma", false, false);
  const FaceMetrics& expected = vcl::fltk::StandInFace();
  EXPECT_EQ(tahoma.family, expected.family);
  EXPECT_EQ(tahoma.units_per_em, expected.units_per_em);
  EXPECT_EQ(tahoma.win_ascent, expected.win_ascent);
  EXPECT_EQ(tahoma.win_descent, expected.win_descent);
  EXPECT_EQ(tahoma.average_width, expected.average_width);
  EXPECT_DOUBLE_EQ(tahoma.sample_width, expected.sample_width);
  // Another style is another face.
  EXPECT_NE(&fonts.Metrics("Tahoma", true, false), &tahoma);
}

// Characters the chosen face lacks come from the face fontconfig offers for
// them, in the same style; a character no face has stays with the chosen.
TEST(FontResolver, OffersFacesForOtherCharacters) {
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
      {0x05E9, " DejaVu Sans"},   // Hebrew shin
      {0x0301, " DejaVu Sans"},   // combining acute accent
      {0x1F600, " DejaVu Sans"},  // grinning face
      {0x10FFFD, " Tahoma"},      // a private character: no face has it
  };
  for (const Case& c : kCases)
    EXPECT_EQ(fonts.FaceFor(c.character, " Tahoma"), c.face) << std::hex << c.character;
  EXPECT_EQ(fonts.FaceFor(0x05E9, "BTahoma"), "BDejaVu Sans");
}

}  // namespace
