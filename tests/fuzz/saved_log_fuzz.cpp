// A saved log of any bytes, read the way uptime reads it (FindBootEvent
// through the event log interface) and then record by record in both
// directions and with buffers of several sizes. Every record handed out
// must lie whole inside what the read reported, with its offsets inside
// the record. Built once for each file format, named by SAVED_LOG_FILE. An
// XML log (.evtx) gets its checksums made anew over the bytes as they are,
// so that the changes reach the records instead of stopping at the
// checksums; a log refused for a wrong checksum is a path of a few lines,
// which the tests take. It is also read through the reader's general way
// of reading a value alone, which must give the same records.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "boot_event.h"
#include "evtx_evaluations.h"
#include "evtx_seal.h"

namespace {

std::string g_log_path;

void WriteLog(const std::uint8_t* data, std::size_t size) {
  const int fd = open(g_log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) std::abort();
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  close(fd);
}

void CheckRecords(const unsigned char* buffer, DWORD bytes_read) {
  DWORD at = 0;
  while (at < bytes_read) {
    if (bytes_read - at < sizeof(EVENTLOGRECORD)) std::abort();
    EVENTLOGRECORD head;
    std::memcpy(&head, buffer + at, sizeof head);
    if (head.Length < sizeof head + 4 || head.Length % 4 != 0 || head.Length > bytes_read - at)
      std::abort();
    const unsigned char* record = buffer + at;
    DWORD copy = 0;
    std::memcpy(&copy, record + head.Length - 4, sizeof copy);
    if (copy != head.Length) std::abort();
    // The source and computer names end inside the record.
    const void* source_end = std::memchr(record + sizeof head, 0, head.Length - sizeof head);
    if (source_end == nullptr) std::abort();
    const auto* computer = static_cast<const unsigned char*>(source_end) + 1;
    if (std::memchr(computer, 0, static_cast<std::size_t>(record + head.Length - computer)) ==
        nullptr)
      std::abort();
    if (head.UserSidLength > head.Length || head.UserSidOffset > head.Length - head.UserSidLength)
      std::abort();
    if (head.DataLength > head.Length || head.DataOffset > head.Length - head.DataLength)
      std::abort();
    if (head.StringOffset > head.Length) std::abort();
    at += head.Length;
  }
}

// Reads the whole log one way; a read that fails ends the walk.
void ReadAll(DWORD flags, DWORD size) {
  HANDLE log = OpenEventLogA("\\\\FUZZ", "System");
  if (log == nullptr) return;
  std::vector<unsigned char> buffer(size);
  DWORD bytes_read = 0;
  DWORD needed = 0;
  for (int reads = 0; reads < 100000; ++reads) {
    if (!ReadEventLogA(log, flags, 0, buffer.data(), size, &bytes_read, &needed)) break;
    if (bytes_read == 0 || bytes_read > size) std::abort();
    CheckRecords(buffer.data(), bytes_read);
  }
  if (!CloseEventLog(log)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  char folder[] = "/tmp/saved-log-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  setenv("EVENTLOG_DIR", folder, 1);
  g_log_path = std::string(folder) + "/" + SAVED_LOG_FILE;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_log_path.size() > 5 && g_log_path.compare(g_log_path.size() - 5, 5, ".evtx") == 0) {
    std::vector<std::uint8_t> sealed(data, data + size);
    SealEvtx(&sealed);
    WriteLog(sealed.data(), sealed.size());
    const std::string difference = EvaluationsDiffer(sealed);
    if (!difference.empty()) {
      std::fprintf(stderr, "the reader's two ways differ: %s\n", difference.c_str());
      std::abort();
    }
  } else {
    WriteLog(data, size);
  }
  {
    BootSearch search;
    DWORD boot_time = 0;
    FindBootEvent("\\\\FUZZ", &search, &boot_time);
  }
  ReadAll(EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0x7FFFF);
  ReadAll(EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ, 200);
  return 0;
}
