// JPEG pictures.
#ifndef VCL_JPEG_H
#define VCL_JPEG_H

#include <vector>

#include <vcl/graphics.h>

class TJPEGImage : public TGraphic {
 public:
  // Stored data: the file's byte count (4 bytes, little-endian), then the
  // whole JFIF file. Checked whole here, as the decoder trusts its input.
  bool ReadData(const std::vector<unsigned char>& Data, String& Error) override;
  bool Empty() const override { return bytes_.empty(); }

  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

#endif
