/*
 * Turns the first entry of an icon file held in memory into top-down RGBA rows. Directory, header
 * and total size are checked first, so the pixel loop reads without further bounds checks and a
 * failure leaves the caller's picture untouched.
 */
#include "backend/fltk/icon_fltk.h"

#include <cstdint>

#include "little_endian.h"

namespace vcl::fltk {

using little_endian::Load16;
using little_endian::Load32;

bool DecodeIcon(const unsigned char* Data, std::size_t Size, IconPicture& Picture) {
  // The directory: reserved 0, type 1, a count, then 16 bytes an entry.
  constexpr std::size_t kDirectory = 6;
  constexpr std::size_t kEntry = 16;
  constexpr std::size_t kHeader = 40;
  if (Size < kDirectory + kEntry || Load16(Data) != 0 || Load16(Data + 2) != 1 ||
      Load16(Data + 4) == 0) {
    return false;
  }
  const std::size_t bytes = Load32(Data + kDirectory + 8);
  const std::size_t offset = Load32(Data + kDirectory + 12);
  // Subtracting after the offset test keeps a huge offset from wrapping round; the length test
  // must precede the header read.
  if (offset > Size || bytes > Size - offset || bytes < kHeader || Load32(Data + offset) != kHeader)
    return false;

  // A device-independent bitmap twice as high as the picture: the colours,
  // then the mask of transparent pixels, both from the bottom row up.
  const unsigned char* dib = Data + offset;
  const std::uint32_t width = Load32(dib + 4);
  const std::uint32_t height = Load32(dib + 8) / 2;
  const std::uint32_t depth = Load16(dib + 14);
  const std::uint32_t compression = Load32(dib + 16);
  if (width == 0 || height == 0 || width > 256 || height > 256 || compression != 0) return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 32) return false;
  std::size_t colours = depth == 32 ? 0 : Load32(dib + 32);
  // Zero or an excessive count means a full palette: 16 entries at 4 bits.
  if (depth != 32 && (colours == 0 || colours > (std::size_t{1} << depth)))
    colours = std::size_t{1} << depth;
  // Rows are padded to 4 bytes: 33 pixels at 1 bit take 8 bytes.
  const std::size_t stride = (width * depth + 31) / 32 * 4;
  const std::size_t mask_stride = (width + 31) / 32 * 4;
  const std::size_t palette = kHeader;
  const std::size_t pixels = palette + colours * 4;
  const std::size_t mask = pixels + stride * height;
  if (mask + mask_stride * height > bytes) return false;

  Picture.width = static_cast<int>(width);
  Picture.height = static_cast<int>(height);
  Picture.rgba.assign(std::size_t{width} * height * 4, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row = pixels + (height - 1 - y) * stride;
    const std::size_t mask_row = mask + (height - 1 - y) * mask_stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      unsigned char* out = &Picture.rgba[(std::size_t{y} * width + x) * 4];
      std::size_t colour = 0;
      if (depth == 32) {
        colour = row + x * 4;
      } else {
        const std::size_t bit = std::size_t{x} * depth;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bit 12, the low half
        // of byte 1.
        const unsigned index = (dib[row + bit / 8] >> (8 - depth - bit % 8)) & ((1U << depth) - 1);
        // An index past the palette leaves the pixel at its initial zeros, fully transparent.
        if (index >= colours) continue;
        colour = palette + index * 4;
      }
      out[0] = dib[colour + 2];
      out[1] = dib[colour + 1];
      out[2] = dib[colour];
      const bool transparent = (dib[mask_row + x / 8] >> (7 - x % 8) & 1) != 0;
      // At 32 bits the pixel's own alpha counts and the mask is ignored, though its bytes must be
      // present.
      out[3] = depth == 32 ? dib[colour + 3] : transparent ? 0 : 255;
    }
  }
  return true;
}

}  // namespace vcl::fltk
