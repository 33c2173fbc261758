// The captions' UTF-8: its characters, accelerators and visual order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/accelerator.h"
#include "text/encoding.h"
#include "text/visual_order.h"

namespace {

// A byte that starts no character is read as Windows-1252.
TEST(Utf8Text, CharactersAndCombiningMarks) {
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
      {"\xc0\xaf", 0xC0, 1, false},      // overlong
      {"\xed\xa0\x80", 0xED, 1, false},  // surrogate
  };
  for (const Case& c : kCases) {
    std::size_t size = 0;
    EXPECT_EQ(vcl::DecodeUtf8(c.text, 0, size), c.character) << c.text;
    EXPECT_EQ(size, static_cast<std::size_t>(c.size)) << c.text;
    EXPECT_EQ(vcl::IsCombiningMark(c.character), c.mark) << c.text;
  }
}

// Labels show "&" as the accelerator's mark.
TEST(Accelerators, ShownAsThePlatformDrawsThem) {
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
TEST(VisualOrder, RightToLeftRunsReversed) {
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
      {"\xd8\xa7\xd8\xa8\tx", "\xd8\xa8\xd8\xa7\tx"},            // a tab ends the run
      {"\xd7\x90!", "\xd7\x90!"},
  };
  for (const Case& c : kCases) {
    std::vector<std::size_t> moved;
    const std::string line = c.line;
    const std::string shown = vcl::VisualOrder(line, &moved);
    EXPECT_EQ(shown, c.shown) << c.line;
    ASSERT_EQ(moved.size(), line.size()) << c.line;
    for (std::size_t at = 0; at < line.size(); ++at)
      EXPECT_EQ(shown[moved[at]], line[at]) << c.line << " " << at;
  }
}

}  // namespace
