// Pictures decoded by the system's own picture support (OLE), as a bitmap
// of their own pixel size.
#ifndef VCL_BACKEND_WIN32_PICTURE_WIN32_H
#define VCL_BACKEND_WIN32_PICTURE_WIN32_H

#include <windows.h>

#include <vector>

namespace vcl::win32 {

class Picture {
 public:
  Picture() = default;
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Decodes a whole picture file (JPEG, BMP, GIF, ...); false if the
  // system cannot read it, which leaves the picture empty.
  bool Load(const std::vector<unsigned char>& File);

  // Draws the picture unscaled with its top left corner at X, Y.
  void Draw(HDC Target, int X, int Y) const;

 private:
  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace vcl::win32

#endif
