/*
 * Reads the properties of fonts and pictures from a form description. Both return false only for a
 * name they do not know; faulty picture data is reported through the reader, and the result is
 * still true.
 */
#include <vcl/graphics.h>

#include <vcl/jpeg.h>

#include "text/same_text.h"
#include "streaming/reader.h"

bool TFont::ReadProperty(const String& PropName, TReader& Reader) {
  using vcl::SameText;
  if (SameText(PropName, "Name")) {
    Reader.ReadString(Name);
  } else if (SameText(PropName, "Height")) {
    Reader.ReadInteger(Height);
  } else if (SameText(PropName, "Color")) {
    Reader.ReadColor(Color);
  } else if (SameText(PropName, "Style")) {
    Reader.ReadSet(Style, {{"fsBold", fsBold},
                           {"fsItalic", fsItalic},
                           {"fsUnderline", fsUnderline},
                           {"fsStrikeOut", fsStrikeOut}});
  } else if (SameText(PropName, "Charset")) {
    Reader.ReadEnum(Charset,
                    {{"ANSI_CHARSET", TFontCharset{0}}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}});
  } else {
    return false;
  }
  return true;
}

// Picture.Data: the graphic's class name as a length-prefixed string, then
// the graphic's own data.
bool TPicture::ReadProperty(const String& PropName, TReader& Reader) {
  if (!vcl::SameText(PropName, "Data")) return false;
  std::vector<unsigned char> data;
  if (!Reader.ReadBinary(data)) return true;

  // The first byte is the length of the name. For "TJPEGImage" it is 10, so name_end is 11: the
  // name fills bytes 1 to 10 and the graphic's data starts at byte 11.
  std::size_t name_end = data.empty() ? 0 : 1 + std::size_t{data[0]};
  if (data.empty() || data.size() < name_end) {
    Reader.Fail("picture data too short");
    return true;
  }
  auto at = [&](std::size_t i) { return data.begin() + static_cast<std::ptrdiff_t>(i); };
  String class_name(at(1), at(name_end));
  if (!vcl::SameText(class_name, "TJPEGImage")) {
    Reader.Fail("unknown graphic class " + class_name);
    return true;
  }
  auto graphic = std::make_unique<TJPEGImage>();
  String error;
  // The graphic is filled before it is moved into the picture, so data it rejects leaves the
  // earlier graphic in place.
  if (!graphic->ReadData(std::vector<unsigned char>(at(name_end), data.end()), error)) {
    Reader.Fail(error);
    return true;
  }
  graphic_ = std::move(graphic);
  return true;
}
