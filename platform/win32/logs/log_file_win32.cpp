#include "log_file.h"

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

DWORD FileError(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return ERROR_ACCESS_DENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ERROR_PIPE_BUSY:
      return ERROR_EVENTLOG_FILE_CORRUPT;  // a pipe's name: no log
    default:
      return ERROR_FILE_NOT_FOUND;
  }
}

}  // namespace

// Windows XP has no call that reads many pieces of a file at once: each is
// read on its own.
struct LogFile::ManyReads {};

LogFile::LogFile() = default;

LogFile::~LogFile() {
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

DWORD LogFile::Open(const std::string& path) {
  // Shared with a writer, as the event log service keeps its files open.
  // Folders open too (backup semantics), to be refused below as no log
  // rather than reported as out of bounds; the type is checked on what was
  // opened, so a name swapped meanwhile cannot slip anything else in.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileError(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return ERROR_EVENTLOG_FILE_CORRUPT;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return ERROR_SUCCESS;
}

DWORD LogFile::Size(std::uint64_t* size) const {
  LARGE_INTEGER bytes{};
  if (!GetFileSizeEx(AsHandle(handle_), &bytes)) return FileError(GetLastError());
  *size = static_cast<std::uint64_t>(bytes.QuadPart);
  return ERROR_SUCCESS;
}

bool LogFile::ReadAt(std::uint64_t offset, unsigned char* into, std::uint32_t count,
                     std::uint32_t* got) const {
  *got = 0;
  while (*got < count) {
    // A synchronous handle reads at the offset the OVERLAPPED names.
    const std::uint64_t at = offset + *got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (!ReadFile(AsHandle(handle_), into + *got, count - *got, &n, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return false;
    }
    if (n == 0) break;
    *got += n;
  }
  return true;
}

std::size_t LogFile::CopyStrided(std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                                 std::uint32_t count, unsigned char* into) {
  for (std::size_t i = 0; i < pieces; ++i) {
    std::uint32_t got = 0;
    if (!ReadAt(first + i * stride, into + i * count, count, &got) || got != count) return i;
  }
  return pieces;
}

void LogFile::EndStridedCopies() {}

bool EntryExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  WIN32_FIND_DATAA entry{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names->push_back(name);
  } while (FindNextFileA(search, &entry));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}
