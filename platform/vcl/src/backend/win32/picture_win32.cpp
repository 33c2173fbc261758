/*
 * Decodes a picture file held in memory into a bitmap and copies that bitmap to a device context.
 * Load puts the bytes into global memory, wraps them in a stream and lets OLE decode the stream;
 * the bitmap it keeps is a copy, so the COM objects can go when Load returns. Draw relies on the
 * size that Load stored and does nothing while there is no bitmap.
 */
#include "backend/win32/picture_win32.h"

#include <ole2.h>
#include <olectl.h>

#include <cstring>

namespace vcl::win32 {

namespace {

// Releases a COM object with its holder.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (object_ != nullptr) object_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // For COM out-parameters. The pointer is overwritten without a release, so call this only while
  // the holder is empty.
  T** Receive() { return &object_; }
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace

Picture::~Picture() {
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

bool Picture::Load(const std::vector<unsigned char>& File) {
  if (File.empty()) return false;
  // The stream made from this block requires movable memory, hence the lock around the copy.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, File.size());
  if (memory == nullptr) return false;
  void* bytes = GlobalLock(memory);
  if (bytes == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(bytes, File.data(), File.size());
  GlobalUnlock(memory);

  // The stream owns the memory from here on and frees it with itself.
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.Receive()))) {
    // Without a stream nobody has taken over the block, so it is freed here; after success it must
    // not be.
    GlobalFree(memory);
    return false;
  }
  ComPtr<IPicture> picture;
  if (FAILED(OleLoadPicture(stream.Get(), static_cast<LONG>(File.size()), FALSE, IID_IPicture,
                            reinterpret_cast<void**>(picture.Receive())))) {
    return false;
  }
  SHORT type = PICTYPE_UNINITIALIZED;
  OLE_HANDLE handle = 0;
  // Icons and metafiles are refused, because the handle is used as an HBITMAP below.
  if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP ||
      FAILED(picture->get_Handle(&handle))) {
    return false;
  }
  // The picture object keeps its bitmap; a copy of our own outlives it.
  auto decoded = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
  // Zero for both sizes keeps the bitmap's own width and height.
  bitmap_ = static_cast<HBITMAP>(CopyImage(decoded, IMAGE_BITMAP, 0, 0, 0));
  if (bitmap_ == nullptr) return false;
  BITMAP info{};
  GetObjectW(bitmap_, sizeof info, &info);
  width_ = info.bmWidth;
  height_ = info.bmHeight;
  return true;
}

void Picture::Draw(HDC Target, int X, int Y) const {
  if (bitmap_ == nullptr) return;
  HDC source = CreateCompatibleDC(Target);
  if (source == nullptr) return;
  HGDIOBJ previous = SelectObject(source, bitmap_);
  BitBlt(Target, X, Y, width_, height_, source, 0, 0, SRCCOPY);
  // The bitmap must be out of the context before the context is deleted; left selected, it could
  // not be deleted or selected into another one.
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace vcl::win32
