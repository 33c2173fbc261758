// The logo's decoder: the picture it gives, the library it leaves loaded,
// and what it says of bytes it cannot decode.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backend/fltk/jpeg_decoder_fltk.h"

namespace {

using vcl::fltk::DecodeJpeg;

// A file that cannot be read gives an empty vector, which the first test rules out before
// decoding.
std::vector<unsigned char> ReadLogo() {
  std::ifstream file(LAUFZEIT_DIR "/art/logo.jpg", std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>());
}

// Looks for the library's name in the list of files Linux has mapped into this process. It sees
// the whole process, so the checks hold only while nothing else in the test program loads libjpeg.
bool JpegLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libjpeg") != std::string::npos) return true;
  }
  return false;
}

// The logo's frame header (SOF0) with another height and width.
std::vector<unsigned char> LogoSized(unsigned Height, unsigned Width) {
  std::vector<unsigned char> bytes = ReadLogo();
  // Changes the first FF C0 found and leaves the rest alone. The marker is followed by two bytes
  // of length and one of precision, so the height is at offsets 5 and 6 and the width at 7 and 8,
  // high byte first. The loop's bound keeps all of these inside the data.
  for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = static_cast<unsigned char>(Height >> 8);
      bytes[i + 6] = static_cast<unsigned char>(Height);
      bytes[i + 7] = static_cast<unsigned char>(Width >> 8);
      bytes[i + 8] = static_cast<unsigned char>(Width);
      break;
    }
  }
  return bytes;
}

TEST(JpegDecoder, DecodesTheLogoAndUnloadsTheLibrary) {
  const std::vector<unsigned char> logo = ReadLogo();
  ASSERT_FALSE(logo.empty());
  std::string error;
  auto picture = DecodeJpeg(logo, error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->w(), 198);
  EXPECT_EQ(picture->h(), 100);
  EXPECT_EQ(picture->d(), 3);
  // The logo's top left corner is its blue ground.
  const auto* pixel = reinterpret_cast<const unsigned char*>(picture->data()[0]);
  // A wide margin between blue and red instead of exact values, as JPEG does not keep colours
  // exactly.
  EXPECT_GT(pixel[2], pixel[0] + 64)
      << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
  // The picture is still alive here, so it must not need the library any longer.
  EXPECT_FALSE(JpegLibraryMapped());
}

TEST(JpegDecoder, RefusesWhatItCannotDecode) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* error_part;
  };
  // The messages are matched in part, so the decoder may add words around them.
  const Case cases[] = {
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "Not a JPEG file"},
      {"no width", LogoSized(100, 0), "Empty JPEG image"},
      {"too large", LogoSized(65500, 65500), "65500 x 65500 pixels too large"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeJpeg(c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": " << error;
  }
  // The library must be gone after refused pictures as well, not just after a decoded one.
  EXPECT_FALSE(JpegLibraryMapped());
}

}  // namespace
