// The text form description: what it reads, and where it says a fault is.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dfm/dfm_parser.h"

namespace {

using vcl::DfmError;
using vcl::DfmObject;
using vcl::DfmValue;
using vcl::ParseDfm;

// Gives the first property whose name matches exactly, case included, or null. The pointer reaches
// into the object's own list, so it holds while the object lives unchanged. The tests below follow
// it without a check, so a name asked for here must stand in the source they parse.
const vcl::DfmProperty* Find(const DfmObject& object, const std::string& name) {
  for (const auto& property : object.properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

// One description that mixes the forms a value can take, with keywords in mixed case (OBJECT, End)
// that must still be recognised. Line and column checks at the end count the lines of this string,
// so a line added above Label1 moves its expected 13.
TEST(DfmParser, ReadsEveryKindOfValue) {
  const char* source =
      "OBJECT Meldung: TMeldung\n"
      "  Left = 239\n"
      "  Font.Height = -11\n"
      "  Mask = $FF\n"
      "  Caption = 'Ihr PC l'#228'uft ''so'' '#$80 +\n"
      "    ' lang'\n"
      "  BorderIcons = [biSystemMenu, biMinimize]\n"
      "  Font.Style = []\n"
      "  FormStyle = fsStayOnTop\n"
      "  Data = {\n"
      "    0aFF\n"
      "    10}\n"
      "  object Label1: TLabel\n"
      "    Caption = ''\n"
      "  End\n"
      "  object TButton\n"
      "  end\n"
      "end\n";
  DfmObject root;
  DfmError error;
  ASSERT_TRUE(ParseDfm(source, root, error)) << error.Text();

  EXPECT_EQ(root.name, "Meldung");
  EXPECT_EQ(root.class_name, "TMeldung");
  EXPECT_EQ(Find(root, "Left")->value.integer, 239);
  EXPECT_EQ(Find(root, "Font.Height")->value.integer, -11);
  EXPECT_EQ(Find(root, "Mask")->value.integer, 255);
  // Windows-1252: #228 is a-umlaut, #$80 the euro sign; '' is one quote.
  EXPECT_EQ(Find(root, "Caption")->value.text, "Ihr PC l\xC3\xA4uft 'so' \xE2\x82\xAC lang");
  // A set keeps its elements as written and in their order. An empty pair of brackets gives a set
  // without items, not a missing property.
  const DfmValue& icons = Find(root, "BorderIcons")->value;
  EXPECT_EQ(icons.kind, DfmValue::Kind::Set);
  EXPECT_EQ(icons.items, (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
  EXPECT_TRUE(Find(root, "Font.Style")->value.items.empty());
  EXPECT_EQ(Find(root, "FormStyle")->value.kind, DfmValue::Kind::Identifier);
  // The digits are paired across the line break and in either case: 0aFF and then 10 give the
  // three bytes 0A, FF, 10.
  EXPECT_EQ(Find(root, "Data")->value.bytes, (std::vector<unsigned char>{0x0A, 0xFF, 0x10}));

  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "Label1");
  EXPECT_EQ(Find(root.children[0], "Caption")->value.text, "");
  // Without a colon the single word after "object" is the class, and the name stays empty.
  EXPECT_EQ(root.children[1].name, "");
  EXPECT_EQ(root.children[1].class_name, "TButton");
  EXPECT_EQ(root.children[0].where.line, 13);
  // Columns count from 1, so a property indented by two spaces starts at 3.
  EXPECT_EQ(Find(root, "Caption")->where.column, 3);
}

// A fault is placed where reading could not go on, which is often behind the start of the bad
// value. In "Left = 12ab" the number starts at column 10 and the fault is at the 'a' in 12. The
// twenty nines also start at 10, but the fault is at 28, the nineteenth digit, where the value
// first passes the signed 64-bit range. An unclosed hex block runs on into "end": its 'e' is still
// a hex digit, so the 'n' at 3:2 is what gets reported.
TEST(DfmParser, PlacesEachFault) {
  struct Case {
    const char* source;
    int line;
    int column;
    const char* message;
  };
  const Case kCases[] = {
      {"", 1, 1, "'object' expected but end of file found"},
      {"object A: TA\n  Left = 1\n", 3, 1, "property name expected but end of file found"},
      {"object A: TA\nend\nend", 3, 1, "end of file expected but 'end' found"},
      {"object A: TA\n  Left 1\nend", 2, 8, "'=' expected but a number found"},
      {"object A: TA\n  Left = =\nend", 2, 10, "value expected but '=' found"},
      {"object A: TA\n  Caption = 'open\nend", 2, 18, "unterminated string"},
      {"object A: TA\n  Caption = 'a' + 1\nend", 2, 19, "string expected but a number found"},
      {"object A: TA\n  Caption = #300\nend", 2, 17, "character code above 255"},
      {"object A: TA\n  Caption = #\nend", 2, 14, "character code expected after '#'"},
      {"object A: TA\n  Left = - x\nend", 2, 12, "number expected but 'x' found"},
      {"object A: TA\n  Left = 12ab\nend", 2, 12, "unexpected 'a' in number"},
      {"object A: TA\n  Left = 99999999999999999999\nend", 2, 28, "number too large"},
      {"object A: TA\n  Set = [a b]\nend", 2, 12, "',' or ']' expected but 'b' found"},
      {"object A: TA\n  Set = [a,]\nend", 2, 12, "set element expected but ']' found"},
      {"object A: TA\n  Data = {0A0}\nend", 2, 14, "odd number of hex digits"},
      {"object A: TA\n  Data = {0G}\nend", 2, 12, "hex digit expected, found 'G'"},
      {"object A: TA\n  Data = {0A0B\nend", 3, 2, "hex digit expected, found 'n'"},
      {"object A: TA\n  Data = {0A0B", 2, 15, "binary data not closed by '}'"},
      {"object A: TA\n  Caption = \xE4\nend", 2, 13, "unexpected byte 0xE4"},
      {"object A: TA\n  object B: TB\n  end\n  Left = 1\nend", 4, 3,
       "'end' expected but 'Left' found"},
      {"object A:\nend", 2, 1, "class name expected but 'end' found"},
  };
  for (const Case& c : kCases) {
    // The source is named in a failure, as the cases share the same checks.
    SCOPED_TRACE(c.source);
    DfmObject root;
    DfmError error;
    EXPECT_FALSE(ParseDfm(c.source, root, error));
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.where.line, c.line);
    EXPECT_EQ(error.where.column, c.column);
  }
}

// Binary mode keeps the picture's bytes as they are. A file that cannot be opened gives an empty
// string, which is why the logo is checked for emptiness before it is compared.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The art script stores the logo in the form; the two must not drift apart.
TEST(DfmParser, FormHoldsTheCommittedLogo) {
  DfmObject root;
  DfmError error;
  ASSERT_TRUE(ParseDfm(ReadFile(LAUFZEIT_DIR "/Unit1.dfm"), root, error)) << error.Text();
  // The logo is looked for among the form's direct children, not deeper. The assertion below ends
  // the test before a null pointer could be followed.
  const DfmObject* logo = nullptr;
  for (const auto& child : root.children) {
    if (child.name == "Logo") logo = &child;
  }
  ASSERT_NE(logo, nullptr);
  const auto& data = Find(*logo, "Picture.Data")->value.bytes;
  std::string jpeg = ReadFile(LAUFZEIT_DIR "/art/logo.jpg");
  ASSERT_FALSE(jpeg.empty());
  // The stored data starts with a length byte at 0, the class name at 1 to 10 and four bytes of
  // count at 11 to 14, so the JPEG itself begins at 15.
  const std::size_t header = 1 + 10 + 4;  // class name with its length, byte count
  // The sizes must agree before the bytes are compared: std::equal gets no end for the second
  // range and would read past it if the form held less than the file. The cast in the comparison
  // is needed because a char may be signed, where 0xFF would be -1 and never equal 255.
  ASSERT_EQ(data.size(), header + jpeg.size());
  EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 11), "TJPEGImage");
  EXPECT_TRUE(
      std::equal(jpeg.begin(), jpeg.end(), data.begin() + header,
                 [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }));
}

}  // namespace
