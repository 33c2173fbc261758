// The window of a form: a top-level window of the system that paints its
// graphic controls itself and holds a button window per push button.
#include <memory>
#include <string>
#include <vector>

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>

#include "backend/backend.h"
#include "backend/win32/controls_win32.h"
#include "backend/win32/look_win32.h"

#include <windowsx.h>

namespace vcl::win32 {

namespace {

// Ties one TForm to one system window. Messages arrive in WindowProc, which finds the object
// through the window's user data and passes them to Dispatch; from there they become calls on the
// form or on a control. The form is held by reference and must outlive this object.
class FormWindow : public TFormPeer {
 public:
  explicit FormWindow(TForm& Form);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  void Show() override;
  void Hide() override { ShowWindow(window_, SW_HIDE); }
  void CaptionChanged() override { SetWindowTextW(window_, Wide(form_.Caption).c_str()); }

 private:
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
  LRESULT Dispatch(UINT Message, WPARAM WParam, LPARAM LParam);
  void AddControls();
  void OnPaint();
  void OnActivate(WPARAM WParam);
  void OnMouseDown(LPARAM LParam);
  void OnMouseUp(LPARAM LParam);
  void OnCommand(WPARAM WParam);

  TForm& form_;
  HWND window_ = nullptr;
  std::vector<std::unique_ptr<GraphicPeer>> graphics_;  // in painting order
  std::vector<std::unique_ptr<ButtonPeer>> buttons_;
  // The button window of the form's first tab stop, set once in AddControls; null if that is not a
  // push button.
  HWND focus_ = nullptr;
  // Points into graphics_ without owning; set while the left button is held down on a graphic
  // control.
  const GraphicPeer* pressed_ = nullptr;
};

// The form's class name names its window class, as the library does.
void RegisterFormClass(const std::wstring& Name, WNDPROC Procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  // A class name can be registered only once per module, so a second form of the same class uses
  // the existing registration.
  if (GetClassInfoExW(instance, Name.c_str(), &known)) return;
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  // The second press of a double click then arrives as WM_LBUTTONDBLCLK, which Dispatch treats as
  // an ordinary press, so quick clicks all count.
  description.style = CS_DBLCLKS;
  description.lpfnWndProc = Procedure;
  description.hInstance = instance;
  description.hIcon = LoadIconW(instance, L"MAINICON");
  description.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  description.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  description.lpszClassName = Name.c_str();
  RegisterClassExW(&description);
}

FormWindow::FormWindow(TForm& Form) : form_(Form) {
  // WS_CLIPCHILDREN keeps OnPaint's copy to the screen from painting over the button windows.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (Form.BorderIcons.count(biSystemMenu) > 0) style |= WS_SYSMENU;
  if (Form.BorderIcons.count(biMinimize) > 0) style |= WS_MINIMIZEBOX;
  if (Form.BorderIcons.count(biMaximize) > 0) style |= WS_MAXIMIZEBOX;
  DWORD ex_style = Form.FormStyle == fsStayOnTop ? WS_EX_TOPMOST : 0;
  // Left and Top place the outer frame; the client area has the size
  // designed for it.
  RECT frame{0, 0, Form.ClientWidth, Form.ClientHeight};
  // Grows the rectangle outwards from the client area, so left and top turn negative and the size
  // has to be taken as a difference. With borders of 8 and a top of 31, a client area of 300 by
  // 200 becomes -8, -31, 308, 208, which is 316 by 239.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);

  std::wstring class_name = Wide(Form.ClassName());
  RegisterFormClass(class_name, WindowProc);
  window_ = CreateWindowExW(ex_style, class_name.c_str(), Wide(Form.Caption).c_str(), style,
                            Form.Left, Form.Top, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ != nullptr) AddControls();
}

// The buttons go first, while their parent still exists: destroying the parent destroys its
// children too, and the button peers would then be left with dead handles.
FormWindow::~FormWindow() {
  buttons_.clear();
  graphics_.clear();
  if (window_ != nullptr) {
    // DestroyWindow sends further messages; with the user data cleared they go to the default
    // procedure instead of an object being torn down.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void FormWindow::AddControls() {
  TWinControl* first = form_.FirstTabStop();
  // Only buttons use up ids: for a label, a button, an image and another button, the two buttons
  // get 1 and 2. OnCommand finds them again by these.
  int next_id = 1;
  for (int index = 0; index < form_.ControlCount(); ++index) {
    TControl* control = form_.Controls(index);
    if (auto* label = dynamic_cast<TLabel*>(control)) {
      graphics_.push_back(std::make_unique<LabelPeer>(*label, window_));
    } else if (auto* image = dynamic_cast<TImage*>(control)) {
      graphics_.push_back(std::make_unique<ImagePeer>(*image, window_));
    } else if (auto* button = dynamic_cast<TButton*>(control)) {
      buttons_.push_back(
          std::make_unique<ButtonPeer>(*button, window_, next_id++, control == first));
      if (control == first) focus_ = buttons_.back()->Handle();
    }
  }
}

void FormWindow::Show() {
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_SHOWNORMAL);
  // Has the first WM_PAINT handled now, without waiting for the message loop.
  UpdateWindow(window_);
}

LRESULT CALLBACK FormWindow::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Creation messages arrive before CreateWindowExW returns, so the object and its window handle
  // are linked here; Dispatch needs window_ for its default case. Messages that come even earlier
  // find no user data and take the default path.
  if (Message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(LParam);
    auto* self = static_cast<FormWindow*>(create->lpCreateParams);
    self->window_ = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(Window, Message, WParam, LParam);
  return self->Dispatch(Message, WParam, LParam);
}

LRESULT FormWindow::Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers the whole client area
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ACTIVATE:
      OnActivate(WParam);
      return 0;
    case WM_SETFOCUS:
      // When the form's window itself gets the focus, it hands it on to the button, so that the
      // keyboard keeps working.
      if (focus_ != nullptr) SetFocus(focus_);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnMouseDown(LParam);
      return 0;
    case WM_LBUTTONUP:
      OnMouseUp(LParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Whoever takes the mouse capture away also ends the press, and no click follows.
      pressed_ = nullptr;
      return 0;
    case WM_COMMAND:
      OnCommand(WParam);
      return 0;
    case WM_CLOSE:
      // The default procedure would destroy the window at once; the form is asked instead.
      form_.Close();
      return 0;
    default:
      return DefWindowProcW(window_, Message, WParam, LParam);
  }
}

// Painted off screen first, so that a changed caption does not flicker.
void FormWindow::OnPaint() {
  PAINTSTRUCT paint{};
  HDC screen = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  HDC buffer = CreateCompatibleDC(screen);
  // Made compatible with the screen, not with buffer: a new memory context holds a monochrome
  // bitmap, and the picture would lose its colours. It spans the whole client area, so controls
  // paint at their usual coordinates and only the invalid part is copied out.
  HBITMAP bits = CreateCompatibleBitmap(screen, client.right, client.bottom);
  if (buffer != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(buffer, bits);
    HBRUSH background = CreateSolidBrush(ToColorRef(form_.Color));
    FillRect(buffer, &client, background);
    DeleteObject(background);
    for (const auto& graphic : graphics_) graphic->Paint(buffer);
    const RECT& area = paint.rcPaint;
    BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer,
           area.left, area.top, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(buffer, previous);
  }
  if (bits != nullptr) DeleteObject(bits);
  if (buffer != nullptr) DeleteDC(buffer);
  // Reached even if the buffer could not be made, since without BeginPaint and EndPaint the area
  // stays invalid and WM_PAINT keeps coming.
  EndPaint(window_, &paint);
}

// The focus goes back to the button that had it; the form then tells its
// activation, which may change what it shows.
void FormWindow::OnActivate(WPARAM WParam) {
  if (LOWORD(WParam) == WA_INACTIVE) {
    form_.Deactivate();
    return;
  }
  if (focus_ != nullptr) SetFocus(focus_);
  form_.Activate();
}

// A click belongs to the topmost graphic control under the pointer, and
// counts when the button goes up over the control it went down on.
void FormWindow::OnMouseDown(LPARAM LParam) {
  POINT point{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
  // graphics_ is in painting order, so the search runs backwards: where two controls overlap, the
  // one painted later is found first.
  for (auto graphic = graphics_.rbegin(); graphic != graphics_.rend(); ++graphic) {
    if ((*graphic)->Contains(point)) {
      // With the capture, the release is reported here even if the pointer has left the window by
      // then.
      SetCapture(window_);
      pressed_ = graphic->get();
      return;
    }
  }
}

void FormWindow::OnMouseUp(LPARAM LParam) {
  // Copied first, because ReleaseCapture sends WM_CAPTURECHANGED, whose handling clears pressed_.
  const GraphicPeer* pressed = pressed_;
  if (pressed == nullptr) return;
  ReleaseCapture();
  pressed_ = nullptr;
  POINT point{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
  if (pressed->Contains(point)) pressed->Control().Click();
}

void FormWindow::OnCommand(WPARAM WParam) {
  // The high word is the notification and the low word the button's id: a click on button 2 gives
  // 0 and 2. Enter, turned into the same message by the event loop, takes this path too.
  if (HIWORD(WParam) != BN_CLICKED) return;
  for (const auto& button : buttons_) {
    if (button->Id() == LOWORD(WParam)) {
      button->Button().Click();
      return;
    }
  }
}

}  // namespace

}  // namespace vcl::win32

namespace vcl::backend {

// The window is created hidden and appears only with Show(). The caller owns the peer, and
// destroying it destroys the window.
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
  return std::make_unique<win32::FormWindow>(Form);
}

}  // namespace vcl::backend
