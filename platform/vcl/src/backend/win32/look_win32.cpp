/*
 * Turns the library's fonts, colours, alignments and UTF-8 text into the values GDI works with.
 * Font requests go through a cache keyed by the attributes that reach the font description, so
 * equal fonts share one handle. The handles stay in that cache for later calls, which is why a
 * caller must not delete them.
 */
#include "backend/win32/look_win32.h"

#include <map>
#include <tuple>

namespace vcl::win32 {

namespace {

using FontKey = std::tuple<String, int, bool, bool, bool, bool, int>;

}  // namespace

HFONT FontHandle(const TFont& Font) {
  static std::map<FontKey, HFONT> fonts;
  bool bold = Font.Style.count(fsBold) > 0;
  bool italic = Font.Style.count(fsItalic) > 0;
  bool underline = Font.Style.count(fsUnderline) > 0;
  bool strike_out = Font.Style.count(fsStrikeOut) > 0;
  // Colour is left out of the key because a GDI font carries none: two fonts that differ only in
  // Color share a handle.
  FontKey key{Font.Name, Font.Height, bold, italic, underline, strike_out, Font.Charset};
  auto known = fonts.find(key);
  if (known != fonts.end()) return known->second;

  // The height goes to the system as it is: negative for the character
  // height in pixels, positive for the cell height, as the form describes.
  LOGFONTW description{};
  description.lfHeight = Font.Height;
  description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  description.lfItalic = italic ? TRUE : FALSE;
  description.lfUnderline = underline ? TRUE : FALSE;
  description.lfStrikeOut = strike_out ? TRUE : FALSE;
  description.lfCharSet = static_cast<BYTE>(Font.Charset);
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH;
  std::wstring face = Wide(Font.Name);
  // The face name field holds 32 characters with its terminator, so a longer name is cut after 31.
  lstrcpynW(description.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&description);
  // The stock font stands in when creation fails. It is cached like the others, so the same
  // request is not tried again.
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, font);
  return font;
}

UINT LabelFormat(TAlignment Alignment) {
  UINT format = DT_TOP | DT_EXPANDTABS;
  switch (Alignment) {
    case taCenter:
      format |= DT_CENTER;
      break;
    case taRightJustify:
      format |= DT_RIGHT;
      break;
    case taLeftJustify:
      format |= DT_LEFT;
      break;
  }
  return format;
}

COLORREF ToColorRef(TColor Color) {
  auto value = static_cast<std::uint32_t>(Color);
  // The low byte is the system colour's index: 0x8000000F asks for system colour 15, while
  // 0x000000FF passes through as pure red, since COLORREF keeps red in its low byte.
  if ((value & 0xFF000000u) != 0) return GetSysColor(static_cast<int>(value & 0xFFu));
  return static_cast<COLORREF>(value);
}

std::wstring Wide(const String& Text) {
  // An empty text is answered here because the conversion call treats a length of zero as an
  // error.
  if (Text.empty()) return std::wstring();
  // The first call only measures. The byte count is passed explicitly, so no terminator is
  // counted: the two bytes of "é" give a length of 1.
  int length =
      MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), &wide[0], length);
  return wide;
}

}  // namespace vcl::win32
