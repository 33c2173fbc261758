/*
 * Checks the JPEG data of a form description and stores the file without its four-byte length
 * prefix. Nothing is decoded here, and bytes_ changes only after the checks have passed.
 */
#include <vcl/jpeg.h>

#include <cstddef>
#include <cstdint>

#include "little_endian.h"

bool TJPEGImage::ReadData(const std::vector<unsigned char>& Data, String& Error) {
  if (Data.size() < 4) {
    Error = "JPEG data without length";
    return false;
  }
  const std::uint32_t length = little_endian::Load32(Data.data());
  // The prefix must match exactly: 104 bytes in all need a length of 100.
  if (length != Data.size() - 4) {
    Error = "JPEG length " + std::to_string(length) + " but " + std::to_string(Data.size() - 4) +
            " bytes stored";
    return false;
  }
  // Start and end markers: the decoder would read past a cut-off file.
  std::size_t n = Data.size();
  // The length is tested first, so that both two-byte markers exist and do not overlap.
  if (length < 4 || Data[4] != 0xFF || Data[5] != 0xD8 || Data[n - 2] != 0xFF ||
      Data[n - 1] != 0xD9) {
    Error = "JPEG data not a whole JFIF file";
    return false;
  }
  bytes_.assign(Data.begin() + 4, Data.end());
  return true;
}
