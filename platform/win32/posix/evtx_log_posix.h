// Reads a saved log in the XML event log format (.evtx, Windows Vista and
// later) through libevtx, by record number, and hands records out in the
// layout of the ANSI read call, as the platform does for such logs.
#ifndef UPTIME_PLATFORM_POSIX_EVTX_LOG_POSIX_H
#define UPTIME_PLATFORM_POSIX_EVTX_LOG_POSIX_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <libevtx.h>
#include <windows.h>

#include "evtx_source_posix.h"
#include "record_source.h"

namespace evtx {

class LogReader : public RecordSource {
 public:
  LogReader();
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Opens the saved log at path. Returns ERROR_SUCCESS,
  // ERROR_EVENTLOG_FILE_CORRUPT (damaged, or no regular file), or an error
  // of opening a file (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
  // ERROR_NOT_ENOUGH_MEMORY).
  DWORD Open(const std::string& path);

  DWORD WriteAnsi(std::uint32_t number, std::vector<unsigned char>* out, std::size_t at,
                  std::uint32_t* length) override;

 private:
  struct FileCloser {
    void operator()(libevtx_file_t* file) const;
  };
  struct RecordFree {
    void operator()(libevtx_record_t* record) const;
  };
  using Record = std::unique_ptr<libevtx_record_t, RecordFree>;

  // The record at index, held until another one is asked for; null when it
  // cannot be read.
  libevtx_record_t* RecordAt(int index);

  // The record number of the record at index; false when it cannot be read.
  bool NumberAt(int index, std::uint32_t* number);
  // The index of record `number`, which the log holds; false when no
  // record has that number.
  bool Locate(std::uint32_t number, int* index);
  // Converts the record at index into converted_.
  bool Convert(int index);

  FileSource source_;
  std::unique_ptr<libevtx_file_t, FileCloser> file_;
  Record record_;
  int record_index_ = -1;
  int count_ = 0;
  int first_ = 0;  // the index of the oldest record; a log that wrapped starts later in the file
  std::uint32_t oldest_ = 1;
  std::uint32_t newest_ = 0;
  std::vector<unsigned char> converted_;
};

}  // namespace evtx

#endif
