// The bitmap "MS Sans Serif" of fonts-wine at the sizes it was made for,
// with the metrics the platform reports for them, and the characters it
// draws; other heights and characters are left to the stand-in face.
#include <gtest/gtest.h>

#include <climits>

#include "backend/fltk/bitmap_face_fltk.h"
#include "backend/fltk/look_fltk.h"

namespace {

TEST(BitmapFace, StrikesCarryThePlatformsMetrics)
{
    vcl::fltk::AddHostFonts();
    struct Case {
        int height;
        bool found;
        vcl::fltk::Strike strike;
    };
    const Case kCases[] = {
        {-11, true, {13, 11, 2, 5}},  // 8 points
        {-13, true, {16, 13, 3, 7}},  // 10 points
        {-16, true, {20, 16, 4, 8}},  // 12 points
        {13, true, {13, 11, 2, 5}},   // asked by its cell
        {20, true, {20, 16, 4, 8}},
        {-12, false, {}},
        {-32, false, {}},
        {11, false, {}},
        {0, false, {}},
        {INT_MIN, false, {}},
    };
    for (const Case& c : kCases) {
        vcl::fltk::Strike strike;
        ASSERT_EQ(vcl::fltk::FindStrike(c.height, strike), c.found) << "height " << c.height;
        if (!c.found) continue;
        EXPECT_EQ(strike.cell, c.strike.cell) << "height " << c.height;
        EXPECT_EQ(strike.ascent, c.strike.ascent) << "height " << c.height;
        EXPECT_EQ(strike.descent, c.strike.descent) << "height " << c.height;
        EXPECT_EQ(strike.average_width, c.strike.average_width) << "height " << c.height;
    }
}

// A text with a character the face lacks is drawn by the stand-in whole:
// letters, not boxes, where the stand-in has them.
TEST(BitmapFace, HasTheCharactersOfWesternText)
{
    vcl::fltk::AddHostFonts();
    struct Case {
        const char* text;
        bool has;
    };
    const Case kCases[] = {
        {"", true},
        {"Stationsdokumentation", true},
        {"\xc3\x84\xc3\x96\xc3\x9c\xc3\x89\xc3\x85 \xe2\x82\xac", true},  // ÄÖÜÉÅ €
        {"Zeile\r\nund\tTab", true},
        {"Test \xd8\xa7", false},            // Arabic alef
        {"\xe6\x97\xa5\xe6\x9c\xac", false},  // 日本
    };
    for (const Case& c : kCases) EXPECT_EQ(vcl::fltk::HasCharacters(c.text), c.has) << c.text;
}

}  // namespace
