/*
 * Paints labels and images into a device context handed in by the parent window, and wraps each
 * push button in a system button window. A graphic control that changes only marks its areas as
 * invalid; the drawing follows when the parent next paints. Each peer enters itself in its
 * control's Peer and clears that on destruction, so the control has to outlive the peer.
 */
#include "backend/win32/controls_win32.h"

#include <string>

#include <vcl/jpeg.h>

#include "backend/win32/look_win32.h"
#include "backend/text_layout.h"

namespace vcl::win32 {

namespace {

void FillWith(HDC Dc, const RECT& Area, TColor Color) {
  HBRUSH brush = CreateSolidBrush(ToColorRef(Color));
  FillRect(Dc, &Area, brush);
  DeleteObject(brush);
}

}  // namespace

// Bounds() reads control_, so control_ must stay declared before painted_ in the class.
GraphicPeer::GraphicPeer(TControl& Control, HWND Parent)
    : control_(Control), parent_(Parent), painted_(Bounds()) {
  control_.Peer = this;
}

GraphicPeer::~GraphicPeer() { control_.Peer = nullptr; }

RECT GraphicPeer::Bounds() const {
  return RECT{control_.Left, control_.Top, control_.Left + control_.Width,
              control_.Top + control_.Height};
}

bool GraphicPeer::Contains(POINT Point) const {
  RECT bounds = Bounds();
  // The right and bottom edges are outside: with Left 10 and Width 20, x from 10 to 29 is a hit.
  return PtInRect(&bounds, Point) != FALSE;
}

void GraphicPeer::Paint(HDC Dc) const {
  RECT bounds = Bounds();
  // Saved and restored around the clipping, or the next control painted on the same Dc would be
  // cut to this one's bounds as well.
  int saved = SaveDC(Dc);
  IntersectClipRect(Dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  FillWith(Dc, bounds, control_.Color);
  PaintInside(Dc);
  RestoreDC(Dc, saved);
}

void GraphicPeer::Changed() {
  // painted_ still holds the old rectangle here, so a control that moved is cleared from its
  // former place before the new one is marked.
  InvalidateRect(parent_, &painted_, FALSE);
  painted_ = Bounds();
  InvalidateRect(parent_, &painted_, FALSE);
}

void LabelPeer::PaintInside(HDC Dc) const {
  std::wstring text = Wide(label_.Caption);
  HGDIOBJ previous = SelectObject(Dc, FontHandle(label_.Font));
  SetBkMode(Dc, TRANSPARENT);
  SetTextColor(Dc, ToColorRef(label_.Font.Color));
  // The system's own text drawing, as the class library's labels draw.
  RECT bounds = Bounds();
  DrawTextW(Dc, text.c_str(), static_cast<int>(text.size()), &bounds,
            LabelFormat(label_.Alignment));
  SelectObject(Dc, previous);
}

ImagePeer::ImagePeer(TImage& Image, HWND Parent) : GraphicPeer(Image, Parent), image_(Image) {
  // The data was checked whole when the form was read.
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(Image.Picture.Graphic())) picture_.Load(jpeg->Bytes());
}

void ImagePeer::PaintInside(HDC Dc) const { picture_.Draw(Dc, image_.Left, image_.Top); }

ButtonPeer::ButtonPeer(TButton& Button, HWND Parent, int Id, bool Focused)
    : button_(Button), id_(Id) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (Focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  std::wstring caption = Wide(Button.Caption);
  // For a child window the menu argument carries its id, which comes back in the low word of
  // WM_COMMAND when the button is clicked.
  window_ =
      CreateWindowExW(0, L"BUTTON", caption.c_str(), style, Button.Left, Button.Top, Button.Width,
                      Button.Height, Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                      GetModuleHandleW(nullptr), nullptr);
  if (window_ != nullptr)
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(Button.Font)), FALSE);
  button_.Peer = this;
}

ButtonPeer::~ButtonPeer() {
  button_.Peer = nullptr;
  if (window_ != nullptr) DestroyWindow(window_);
}

void ButtonPeer::Changed() {
  if (window_ == nullptr) return;
  SetWindowTextW(window_, Wide(button_.Caption).c_str());
  MoveWindow(window_, button_.Left, button_.Top, button_.Width, button_.Height, TRUE);
}

}  // namespace vcl::win32
