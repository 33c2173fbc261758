// The process entry of a GUI program built on the library. The command line
// is split by the system's own rules and taken in UTF-16, so an argument
// keeps every character, whatever the ANSI code page holds.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include <vcl/system.h>

#include "system/command_line.h"

namespace {

std::string ToUtf8(const wchar_t* Text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, -1, &text[0], size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size - 1));
  return text;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*Instance*/, HINSTANCE /*Previous*/, LPSTR /*CommandLine*/,
                   int /*Show*/) {
  // Kept for the whole run: the library keeps pointers into these, and
  // ParamStr copies an argument from them when asked.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  int count = 0;
  if (LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(split[i]));
    LocalFree(split);
  }
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  vcl::SetCommandLine(static_cast<int>(arguments.size()), pointers.data());
  return ProgramMain();
}
