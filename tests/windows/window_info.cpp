// Prints what the system knows of the notice window (found by its window
// class): title, outer and client rectangle, frame and title bar styles,
// whether it stays on top, and the control with the keyboard focus. One
// fact per line, in UTF-8.
//
//   window_info CLASS
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "wide_text.h"

namespace {

std::string Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return Utf8(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Utf8(name);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_info CLASS\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  const std::wstring class_name = Wide(argv[1]);
  HWND window = FindWindowW(class_name.c_str(), nullptr);
  if (window == nullptr) {
    std::printf("no window of class %s\n", argv[1]);
    return 1;
  }
  std::printf("title \"%s\"\n", Text(window).c_str());
  RECT outer{};
  GetWindowRect(window, &outer);
  std::printf("frame at %ld,%ld\n", outer.left, outer.top);
  RECT client{};
  GetClientRect(window, &client);
  std::printf("client %ldx%ld\n", client.right, client.bottom);

  LONG style = GetWindowLongW(window, GWL_STYLE);
  LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  std::printf("caption %s, system menu %s, sizeable border %s, minimise %s, maximise %s\n",
              (style & WS_CAPTION) == WS_CAPTION ? "yes" : "no",
              (style & WS_SYSMENU) ? "yes" : "no", (style & WS_THICKFRAME) ? "yes" : "no",
              (style & WS_MINIMIZEBOX) ? "yes" : "no", (style & WS_MAXIMIZEBOX) ? "yes" : "no");
  std::printf("top-most %s\n", (ex_style & WS_EX_TOPMOST) ? "yes" : "no");

  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (GetGUIThreadInfo(thread, &gui) && gui.hwndFocus != nullptr) {
    std::printf("focus %s \"%s\"%s\n", ClassOf(gui.hwndFocus).c_str(), Text(gui.hwndFocus).c_str(),
                GetParent(gui.hwndFocus) == window ? " on the form" : "");
  } else {
    std::printf("focus none\n");
  }
  return 0;
}
