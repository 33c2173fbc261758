#include "evtx_source_posix.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace evtx {
namespace {

FileSource* Self(intptr_t* io) { return reinterpret_cast<FileSource*>(io); }

}  // namespace

FileSource::~FileSource() {
  if (handle_ != nullptr) libbfio_handle_free(&handle_, nullptr);
}

DWORD FileSource::Open(const std::string& path) {
  const DWORD opened = file_.Open(path);
  if (opened != ERROR_SUCCESS) return opened;
  // The size at the open bounds the log; a file that shrinks later reads short.
  const DWORD sized = file_.Size(&size_);
  if (sized != ERROR_SUCCESS) return sized;
  offset_ = 0;
  // The handle borrows this object and shares it with its clones; the
  // object outlives them all.
  const int made = libbfio_handle_initialize(
      &handle_, reinterpret_cast<intptr_t*>(this), Free, Clone, Open, Close, Read, Write, Seek, Exists, IsOpen,
      GetSize, LIBBFIO_FLAG_IO_HANDLE_NON_MANAGED | LIBBFIO_FLAG_IO_HANDLE_CLONE_BY_REFERENCE, nullptr);
  return made == 1 ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

int FileSource::Free(intptr_t** io, libbfio_error_t** /*error*/) {
  if (io != nullptr) *io = nullptr;
  return 1;
}

int FileSource::Clone(intptr_t** to, intptr_t* from, libbfio_error_t** /*error*/) {
  if (to == nullptr) return -1;
  *to = from;
  return 1;
}

int FileSource::Open(intptr_t* /*io*/, int flags, libbfio_error_t** /*error*/) {
  // Saved logs are read, never changed.
  return (flags & LIBBFIO_ACCESS_FLAG_WRITE) != 0 ? -1 : 1;
}

int FileSource::Close(intptr_t* /*io*/, libbfio_error_t** /*error*/) { return 0; }

ssize_t FileSource::Read(intptr_t* io, std::uint8_t* buffer, std::size_t size, libbfio_error_t** /*error*/) {
  FileSource* self = Self(io);
  // The library asks for a chunk or less at a time; the cap keeps a larger
  // request within one bounded read of the file.
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
  std::uint32_t got = 0;
  if (!self->file_.ReadAt(self->offset_, buffer, count, &got)) return -1;
  self->offset_ += got;  // short where the file ends, whatever its size was at the open
  return static_cast<ssize_t>(got);
}

ssize_t FileSource::Write(intptr_t* /*io*/, const std::uint8_t* /*buffer*/, std::size_t /*size*/,
                          libbfio_error_t** /*error*/) {
  return -1;
}

off64_t FileSource::Seek(intptr_t* io, off64_t offset, int whence, libbfio_error_t** /*error*/) {
  FileSource* self = Self(io);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(self->offset_);
  else if (whence == SEEK_END) base = static_cast<std::int64_t>(self->size_);
  else if (whence != SEEK_SET) return -1;
  if (offset < -base || (offset > 0 && base > INT64_MAX - offset)) return -1;
  self->offset_ = static_cast<std::uint64_t>(base + offset);
  return static_cast<off64_t>(self->offset_);
}

int FileSource::Exists(intptr_t* /*io*/, libbfio_error_t** /*error*/) { return 1; }

int FileSource::IsOpen(intptr_t* /*io*/, libbfio_error_t** /*error*/) { return 1; }

int FileSource::GetSize(intptr_t* io, size64_t* size, libbfio_error_t** /*error*/) {
  if (size == nullptr) return -1;
  *size = Self(io)->size_;
  return 1;
}

}  // namespace evtx
