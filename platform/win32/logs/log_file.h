// The little a saved log needs of the host's files: a regular file opened
// for reading, its size, bytes at an offset or at many, and the names in a
// folder.
// Each host implements it in log_file_<host>.cpp.
#ifndef UPTIME_PLATFORM_LOGS_LOG_FILE_H
#define UPTIME_PLATFORM_LOGS_LOG_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

class LogFile {
 public:
  LogFile();
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens path for reading without waiting for anything: a FIFO, a device,
  // a socket or a folder is refused as ERROR_EVENTLOG_FILE_CORRUPT, being no
  // log. Returns ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
  // ERROR_NOT_ENOUGH_MEMORY.
  DWORD Open(const std::string& path);

  // The file's size now. Returns ERROR_SUCCESS, or the error it cannot be
  // learned with, mapped as Open maps its errors; every reader of a saved
  // log fails with that error.
  DWORD Size(std::uint64_t* size) const;

  // Reads up to count bytes at offset into `into`, stopping early only at
  // the end of the file; *got tells how many came. False on a read error.
  bool ReadAt(std::uint64_t offset, unsigned char* into, std::uint32_t count,
              std::uint32_t* got) const;

  // Copies count bytes at each of `pieces` offsets, first and then every
  // stride bytes on, into `into` one piece after another, as ReadAt would
  // each, in far fewer calls where the host allows (a read call each costs
  // far more than its bytes). Returns how many pieces, from the first, came
  // whole before one that the file no longer holds or that cannot be read.
  std::size_t CopyStrided(std::uint64_t first, std::uint64_t stride, std::size_t pieces,
                          std::uint32_t count, unsigned char* into);

  // Releases what CopyStrided keeps from one call to the next: a log is
  // walked without it.
  void EndStridedCopies();

 private:
  struct ManyReads;  // the host's way of reading many pieces in one call

  std::intptr_t handle_ = -1;              // the host's file handle
  std::unique_ptr<ManyReads> many_reads_;  // set up when first worth it
};

// True when the folder entry at path is there, whatever it is and whether
// or not it may be read; found without listing the folder, which may be
// entered but not listed.
bool EntryExists(const std::string& path);

// The names of the entries of a folder, "." and ".." left out; false when
// the folder cannot be read. Throws std::bad_alloc when the host has no
// memory to list it.
bool ListFolder(const std::string& folder, std::vector<std::string>* names);

#endif
