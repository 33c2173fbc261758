// The System log of a computer, open until the holder goes: a test that
// stops at a failed assertion still closes it.
#ifndef UPTIME_TESTS_SYSTEM_LOG_H
#define UPTIME_TESTS_SYSTEM_LOG_H

#include <string>

#include <windows.h>

class SystemLog {
 public:
  explicit SystemLog(const std::string& server)
      : handle_(OpenEventLogA(server.c_str(), "System")) {}
  ~SystemLog() {
    if (handle_ != nullptr) CloseEventLog(handle_);
  }
  SystemLog(const SystemLog&) = delete;
  SystemLog& operator=(const SystemLog&) = delete;

  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

#endif
