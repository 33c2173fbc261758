// Text between the system's UTF-16 and what the helpers print (UTF-8) or
// take on their command line (the ANSI code page).
#ifndef UPTIME_TESTS_WINDOWS_WIDE_TEXT_H
#define UPTIME_TESTS_WINDOWS_WIDE_TEXT_H

#include <windows.h>

#include <string>

inline std::string Utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

inline std::wstring Wide(const char* text) {
  int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], size);
  out.resize(out.size() - 1);
  return out;
}

#endif
