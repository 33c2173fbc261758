#include "log_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace {

DWORD ErrorForErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENXIO:
      return ERROR_EVENTLOG_FILE_CORRUPT;  // a socket, or a device without its driver: no log
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

}  // namespace

LogFile::~LogFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

DWORD LogFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO without a writer must not wait for one. The
  // type is checked on what was opened, so a name swapped meanwhile cannot
  // slip anything else in.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrorForErrno(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const DWORD error = ErrorForErrno(errno);
    close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  handle_ = fd;
  return ERROR_SUCCESS;
}

DWORD LogFile::Size(std::uint64_t* size) const {
  struct stat info {};
  if (fstat(static_cast<int>(handle_), &info) != 0) return ErrorForErrno(errno);
  *size = static_cast<std::uint64_t>(info.st_size);
  return ERROR_SUCCESS;
}

bool LogFile::ReadAt(std::uint64_t offset, unsigned char* into, std::uint32_t count,
                     std::uint32_t* got) const {
  *got = 0;
  while (*got < count) {
    const ssize_t n = pread(static_cast<int>(handle_), into + *got, count - *got,
                            static_cast<off_t>(offset + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<std::uint32_t>(n);
  }
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
  if (directory == nullptr && errno == ENOMEM) throw std::bad_alloc();
  if (directory == nullptr) return false;
  while (const dirent* entry = readdir(directory.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names->emplace_back(entry->d_name);
    }
  }
  return true;
}
