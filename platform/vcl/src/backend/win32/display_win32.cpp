// The system's message loop and text measurement.
#include <vcl/forms.h>

#include <algorithm>

#include "backend/backend.h"
#include "backend/win32/look_win32.h"

namespace vcl::backend {

namespace {

// Enter presses the push button that has the focus, as Space does by itself.
bool PressFocusedButton(const MSG& Message) {
  if (Message.message != WM_KEYDOWN || Message.wParam != VK_RETURN) return false;
  LRESULT code = SendMessageW(Message.hwnd, WM_GETDLGCODE, 0, 0);
  if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0) return false;
  HWND parent = GetParent(Message.hwnd);
  WPARAM command = MAKEWPARAM(GetDlgCtrlID(Message.hwnd), BN_CLICKED);
  SendMessageW(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(Message.hwnd));
  return true;
}

}  // namespace

// The system's windows need no connection to be made.
bool Open(std::string& /*Reason*/) { return true; }

void HandleEvents() {
  MSG message{};
  BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == 0 || got == -1) {
    Application->Terminate();
    return;
  }
  if (PressFocusedButton(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

TextSize MeasureText(const TFont& Font, const String& Text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, win32::FontHandle(Font));
  std::wstring text = win32::Wide(Text);
  // Measured as the label draws it. An empty text takes one line, as the
  // class library's labels measure it.
  RECT bounds{};
  const int length = static_cast<int>(text.size());
  DrawTextW(screen, text.c_str(), length, &bounds, win32::LabelFormat(taLeftJustify) | DT_CALCRECT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  TextSize size;
  size.width = bounds.right - bounds.left;
  size.height = std::max<int>(bounds.bottom - bounds.top, metrics.tmHeight);
  return size;
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int pixels = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return pixels > 0 ? pixels : 96;
}

}  // namespace vcl::backend
