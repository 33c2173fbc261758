// Holders for what a run acquires; each releases in its destructor.
#ifndef UPTIME_RESOURCES_H
#define UPTIME_RESOURCES_H

#include <cstddef>
#include <cstdlib>

#include <windows.h>

// An open event log.
class EventLogHandle {
 public:
  EventLogHandle() = default;
  EventLogHandle(const EventLogHandle&) = delete;
  EventLogHandle& operator=(const EventLogHandle&) = delete;
  ~EventLogHandle() { Close(); }

  // Returns false with the platform's last error set.
  bool Open(const char* server_name, const char* log_name) {
    Close();
    handle_ = OpenEventLogA(server_name, log_name);
    return handle_ != nullptr;
  }
  void Close() {
    if (handle_ != nullptr) CloseEventLog(handle_);
    handle_ = nullptr;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// A block from the runtime library's heap.
class HeapBuffer {
 public:
  HeapBuffer() = default;
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;
  ~HeapBuffer() { Release(); }

  // Returns false with ERROR_NOT_ENOUGH_MEMORY as the last error: malloc
  // itself sets no system error, and the message about the failure needs one.
  bool Allocate(std::size_t size) {
    Release();
    data_ = static_cast<char*>(std::malloc(size));
    if (data_ == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return data_ != nullptr;
  }
  void Release() {
    std::free(data_);
    data_ = nullptr;
  }
  char* get() const { return data_; }

 private:
  char* data_ = nullptr;
};

#endif
