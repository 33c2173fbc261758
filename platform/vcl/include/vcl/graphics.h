// Colours, fonts and pictures.
#ifndef VCL_GRAPHICS_H
#define VCL_GRAPHICS_H

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <vcl/classes.h>

// 0x00BBGGRR for an RGB value; system colours have the high byte set and
// are resolved by the backend.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = std::set<TFontStyle>;
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

class TFont : public TPersistent {
 public:
  String Name = "MS Sans Serif";
  // Negative: character height in pixels; positive: cell height.
  int Height = -11;
  TColor Color = clWindowText;
  TFontStyles Style;
  TFontCharset Charset = DEFAULT_CHARSET;

  // Takes Font.<PropName> from a form description.
  bool ReadProperty(const String& PropName, TReader& Reader);
};

class TGraphic : public TPersistent {
 public:
  // Takes the graphic's own part of a picture's stored data; false with
  // Error set if it is not a well-formed picture of this kind.
  virtual bool ReadData(const std::vector<unsigned char>& Data, String& Error) = 0;
  virtual bool Empty() const = 0;
};

class TPicture : public TPersistent {
 public:
  TGraphic* Graphic() const { return graphic_.get(); }

  // Takes Picture.<PropName> from a form description.
  bool ReadProperty(const String& PropName, TReader& Reader);

 private:
  std::unique_ptr<TGraphic> graphic_;
};

#endif
