// Reading a description into a form: components bound to fields by name,
// handlers by name, properties checked against the classes that own them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <vcl.h>

#include "dfm/dfm_parser.h"
#include "streaming/reader.h"
#include "text/encoding.h"

// Global, so that its class name reads as the description spells it.
class TTestForm : public TForm {
 public:
  // Both pointers start null and are set by reading a description that has a component of that
  // name.
  TButton* Button1 = nullptr;
  TImage* Logo = nullptr;
  // Keeps the sender of each call in order, so a test sees both how often the handler ran and for
  // whom.
  std::vector<TObject*> clicks;
  void Button1Click(TObject* Sender) { clicks.push_back(Sender); }

  TTestForm() : TForm(nullptr) {}

 protected:
  // The names a description can bind to. A component whose name is listed must have the field's
  // class, and a handler that is not listed is a fault; a component without a field, such as B in
  // the cases below, is still accepted.
  void Publish(TPublished& Published) override {
    Published.Field("Button1", Button1);
    Published.Field("Logo", Logo);
    Published.Method("Button1Click", this, &TTestForm::Button1Click);
  }
};

namespace {

// Reads Source into Form; the fault as "line:column message", or "".
std::string Load(TTestForm& Form, const std::string& Source) {
  // Parser and reader report into the same error, and the reader runs only if the parser
  // succeeded, so the text returned is the fault of whichever step stopped. Success is the empty
  // string, so a test can compare the whole outcome in one line.
  vcl::DfmObject description;
  vcl::DfmError error;
  if (vcl::ParseDfm(Source, description, error) && TReader(Form, error).ReadRoot(description))
    return "";
  return std::to_string(error.where.line) + ":" + std::to_string(error.where.column) + " " +
         error.message;
}

// Picture.Data for a JPEG of the given bytes and stated length.
std::string PictureData(const std::vector<unsigned char>& jpeg, std::size_t stated) {
  // The leading 10 is the length of the class name that follows it; the two must change together.
  std::vector<unsigned char> data = {10, 'T', 'J', 'P', 'E', 'G', 'I', 'm', 'a', 'g', 'e'};
  // The length goes in as four bytes, lowest first: 6 becomes 06 00 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    data.push_back(static_cast<unsigned char>(stated >> shift));
  data.insert(data.end(), jpeg.begin(), jpeg.end());
  std::string hex;
  for (unsigned char byte : data) {
    static const char kDigits[] = "0123456789ABCDEF";
    // The high half comes first, so the leading 10 is written as 0A. Two digits for each byte keep
    // the count even, as the parser demands.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return "{" + hex + "}";
}

// The JPEG start marker FF D8, two filler bytes and the end marker FF D9. This is enough for the
// reader, which is not asked to decode the picture here; the same bytes without the end marker are
// refused below.
const std::vector<unsigned char> kTinyJpeg = {0xFF, 0xD8, 0x00, 0x00, 0xFF, 0xD9};

// Names are matched without regard to case: button1, onclick and BUTTON1CLICK must find Button1,
// its OnClick and Button1Click.
TEST(FormReader, BindsComponentsHandlersAndProperties) {
  TTestForm form;
  std::string source =
      "object Test: TTestForm\n"
      "  Caption = 'Laufzeit'\n"
      "  BorderIcons = [biSystemMenu]\n"
      "  FormStyle = fsStayOnTop\n"
      "  Color = clWindow\n"
      "  Font.Name = 'MS Sans Serif'\n"
      "  Font.Height = -11\n"
      "  object Logo: TImage\n"
      "    Left = 24\n"
      "    Picture.Data = " +
      PictureData(kTinyJpeg, kTinyJpeg.size()) +
      "\n"
      "  end\n"
      "  object button1: TButton\n"
      "    Font.Style = [fsBold]\n"
      "    TabOrder = 0\n"
      "    onclick = BUTTON1CLICK\n"
      "  end\n"
      "end\n";
  ASSERT_EQ(Load(form, source), "");

  EXPECT_EQ(form.Caption.Get(), "Laufzeit");
  EXPECT_EQ(form.BorderIcons, TBorderIcons{biSystemMenu});
  EXPECT_EQ(form.FormStyle, fsStayOnTop);
  ASSERT_NE(form.Logo, nullptr);
  ASSERT_NE(form.Button1, nullptr);
  EXPECT_EQ(form.Logo->Left, 24);
  EXPECT_EQ(form.Logo->Parent(), &form);
  ASSERT_NE(form.Logo->Picture.Graphic(), nullptr);
  // The image comes first in the description, yet the first tab stop is the button.
  EXPECT_EQ(form.FirstTabStop(), form.Button1);

  // A font property of its own detaches the control from the form's font.
  EXPECT_FALSE(form.Button1->ParentFont);
  EXPECT_EQ(form.Button1->Font.Style, TFontStyles{fsBold});
  EXPECT_TRUE(form.Logo->ParentFont);
  // The image names no colour, so it must show the one given to the form.
  EXPECT_EQ(form.Logo->Color, clWindow);

  // Proves the handler by running it: one click must leave exactly one entry, the button itself.
  form.Button1->Click();
  EXPECT_EQ(form.clicks, std::vector<TObject*>{form.Button1});
}

TEST(FormReader, RejectsWhatTheClassesDoNotKnow) {
  struct Case {
    std::string body;
    std::string fault;
  };
  const std::vector<Case> kCases = {
      {"  Colour = clRed\n", "2:3 unknown property Colour of TTestForm"},
      {"  Font.Size = 8\n", "2:3 unknown property Font.Size of TTestForm"},
      {"  ClientWidth = '537'\n", "2:17 integer expected"},
      {"  ClientWidth = 4294967296\n", "2:17 integer out of range"},
      {"  FormStyle = fsMDIChild\n", "2:15 invalid value fsMDIChild"},
      {"  BorderIcons = [biHelp]\n", "2:17 invalid value biHelp"},
      {"  AutoScroll = 0\n", "2:16 identifier expected"},
      {"  Color = clPink\n", "2:11 invalid value clPink"},
      {"  OnActivate = Missing\n", "2:16 TTestForm has no method Missing"},
      {"  object Button1: TEdit\n  end\n", "2:3 class TEdit not found"},
      {"  object Button1: TImage\n  end\n", "2:3 field Button1 is not of class TImage"},
      {"  object B: TButton\n  end\n  object b: TButton\n  end\n",
       "4:3 a component named b already exists"},
      {"  object L: TImage\n    object C: TButton\n    end\n  end\n", "3:5 L cannot hold controls"},
      {"  object Logo: TImage\n    Picture.Data = " + PictureData(kTinyJpeg, kTinyJpeg.size() + 1) +
           "\n  end\n",
       "3:20 JPEG length 7 but 6 bytes stored"},
      {"  object Logo: TImage\n    Picture.Data = " + PictureData({0xFF, 0xD8, 0x00, 0x00}, 4) +
           "\n  end\n",
       "3:20 JPEG data not a whole JFIF file"},
      {"  object Logo: TImage\n    Picture.Data = {03414243}\n  end\n",
       "3:20 unknown graphic class ABC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    // A new form for each case, so that components created before a fault cannot affect the next
    // one.
    TTestForm form;
    EXPECT_EQ(Load(form, "object Test: TTestForm\n" + c.body + "end\n"), c.fault);
  }
}

TEST(FormReader, RefusesADescriptionOfAnotherForm) {
  TTestForm form;
  // The header itself is well formed; it is the class name that does not match the form, so the
  // fault lies at the start of the root object.
  EXPECT_EQ(Load(form, "object Meldung: TMeldung\nend\n"),
            "1:1 description of TMeldung given to TTestForm");
}

}  // namespace

// The result is rounded to the nearest integer and halves go away from zero: 537 * 120 / 96 is
// 671.25 and gives 671, 2 * 3 / 4 is 1.5 and gives 2, and -1.5 gives -2. A zero denominator
// returns the number unchanged, and a result beyond the int range stops at its limit.
TEST(FormScale, RoundsAsMulDiv) {
  struct Case {
    int number, numerator, denominator, result;
  };
  const std::vector<Case> kCases = {
      {537, 120, 96, 671}, {319, 120, 96, 399},
      {-11, 120, 96, -14}, {-13, 120, 96, -16},
      {2, 3, 4, 2},        {-2, 3, 4, -2},
      {1, 1, 2, 1},        {-1, 1, 2, -1},
      {5, 7, 0, 5},        {2147483647, 2, 1, 2147483647},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(vcl::MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(FormScale, ScalesControlsAndClientAreaNotThePlace) {
  TTestForm form;
  ASSERT_EQ(Load(form,
                 "object Test: TTestForm\n"
                 "  Left = 239\n  Top = 212\n  ClientWidth = 537\n  ClientHeight = 319\n"
                 "  Font.Height = -11\n"
                 "  object Button1: TButton\n"
                 "    Left = 248\n    Top = 272\n    Width = 57\n    Height = 33\n"
                 "    Font.Height = -16\n"
                 "  end\n"
                 "  object Logo: TImage\n    Left = 24\n    Top = 8\n    Width = 209\n    Height = "
                 "105\n  end\n"
                 "end\n"),
            "");
  // A scale of 5/4. The form's place on the screen stays, while its client area, its font and its
  // controls grow.
  form.ChangeScale(120, 96);
  EXPECT_EQ(form.Left, 239);
  EXPECT_EQ(form.Top, 212);
  EXPECT_EQ(form.ClientWidth, 671);
  EXPECT_EQ(form.ClientHeight, 399);
  EXPECT_EQ(form.Font.Height, -14);
  // The right and bottom edges are scaled, the size is what lies between.
  EXPECT_EQ(form.Button1->Left, 310);
  EXPECT_EQ(form.Button1->Top, 340);
  // The right edge is 248 + 57 = 305, scaled 381.25 and rounded to 381; the left edge is exactly
  // 310, which leaves a width of 71.
  EXPECT_EQ(form.Button1->Width, 381 - 310);
  EXPECT_EQ(form.Button1->Height, 381 - 340);
  // The button has a font of its own, which must be scaled too: -16 becomes -20.
  EXPECT_EQ(form.Button1->Font.Height, -20);
  EXPECT_EQ(form.Logo->Left, 30);
  EXPECT_EQ(form.Logo->Width, 291 - 30);
}

// The notice window's texts: a byte outside UTF-8 is read as Windows-1252,
// whose five unassigned bytes are the control characters of their number.
TEST(Windows1252, BytesOutsideUtf8) {
  // A code point from U+0080 to U+00BF is C2 and then the byte of its own number in UTF-8, so 0x81
  // must come out as C2 81.
  for (const unsigned char byte :
       std::initializer_list<unsigned char>{0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(vcl::BytesToUtf8(std::string(1, static_cast<char>(byte))),
              std::string({static_cast<char>(0xC2), static_cast<char>(byte)}));
  }
  // Valid and invalid bytes in one text. The lone 0x80 becomes the euro sign, C3 BC is already
  // UTF-8 and stays, and C0 AF is an overlong form that UTF-8 forbids, so its two bytes are
  // converted one by one.
  EXPECT_EQ(vcl::BytesToUtf8("\x80 \xC3\xBC \xC0\xAF"), "\xE2\x82\xAC \xC3\xBC \xC3\x80\xC2\xAF");
}
