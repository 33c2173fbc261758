// The system's own description of an error code, in code page 850.
#ifndef UPTIME_SYSTEM_ERROR_TEXT_H
#define UPTIME_SYSTEM_ERROR_TEXT_H

#include <windows.h>

// Holds a text that the system allocated; LocalFree releases it with the
// holder.
class SystemText {
 public:
  explicit SystemText(char* text = nullptr) : text_(text) {}
  SystemText(SystemText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  SystemText(const SystemText&) = delete;
  SystemText& operator=(const SystemText&) = delete;
  SystemText& operator=(SystemText&&) = delete;
  ~SystemText() {
    if (text_ != nullptr) LocalFree(text_);
  }

  explicit operator bool() const { return text_ != nullptr; }
  const char* get() const { return text_; }

 private:
  char* text_;
};

// The text for error_code converted to code page 850, including its line
// end; empty when the system has none.
SystemText SystemErrorText(DWORD error_code);

// Prints a template whose one %s is the system text for error_code; prints
// nothing when there is no text. Returns whether anything was printed.
bool PrintWithSystemText(const char* message_template, DWORD error_code);

#endif
