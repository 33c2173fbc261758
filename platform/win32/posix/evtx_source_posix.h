// The bytes of a saved log as libevtx reads them: a libbfio handle over the
// log's file, opened as every saved log is (a regular file, never waited
// for), each read a bounded read at the handle's offset. The file is never
// opened again by name, and a file that shrinks while it is read gives
// short reads, which the library reports as damage.
#ifndef UPTIME_PLATFORM_POSIX_EVTX_SOURCE_POSIX_H
#define UPTIME_PLATFORM_POSIX_EVTX_SOURCE_POSIX_H

#include <sys/types.h>

#include <cstdint>
#include <string>

#include <libbfio.h>
#include <windows.h>

#include "log_file.h"

namespace evtx {

class FileSource {
 public:
  FileSource() = default;
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens the file at path and makes the handle. Returns ERROR_SUCCESS or
  // an error of LogFile::Open, ERROR_NOT_ENOUGH_MEMORY when the handle
  // cannot be made.
  DWORD Open(const std::string& path);

  libbfio_handle_t* handle() const { return handle_; }

 private:
  static int Free(intptr_t** io, libbfio_error_t** error);
  static int Clone(intptr_t** to, intptr_t* from, libbfio_error_t** error);
  static int Open(intptr_t* io, int flags, libbfio_error_t** error);
  static int Close(intptr_t* io, libbfio_error_t** error);
  static ssize_t Read(intptr_t* io, std::uint8_t* buffer, std::size_t size, libbfio_error_t** error);
  static ssize_t Write(intptr_t* io, const std::uint8_t* buffer, std::size_t size, libbfio_error_t** error);
  static off64_t Seek(intptr_t* io, off64_t offset, int whence, libbfio_error_t** error);
  static int Exists(intptr_t* io, libbfio_error_t** error);
  static int IsOpen(intptr_t* io, libbfio_error_t** error);
  static int GetSize(intptr_t* io, size64_t* size, libbfio_error_t** error);

  LogFile file_;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  libbfio_handle_t* handle_ = nullptr;
};

}  // namespace evtx

#endif
