// The window of a form: an FLTK window holding one widget per control.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>

#include <vcl/extctrls.h>
#include <vcl/resources.h>
#include <vcl/stdctrls.h>
#include <vcl/system.h>

#include "backend/backend.h"
#include "backend/fltk/icon_fltk.h"
#include "backend/fltk/look_fltk.h"
#include "backend/fltk/widgets_fltk.h"
#include "backend/fltk/x11_hints_fltk.h"

namespace vcl::fltk {

namespace {

class FormWindow : public Fl_Double_Window, public TFormPeer {
 public:
  explicit FormWindow(TForm& Form);
  ~FormWindow() override;

  void Show() override;
  void Hide() override { hide(); }
  void CaptionChanged() override { copy_label(form_.Caption.Get().c_str()); }

 private:
  void AddControls();
  void SetIdentity();
  static void CloseRequested(Fl_Widget* Widget, void* Data);
  static int WatchFocus(void* Event, void* Data);

  TForm& form_;
  Fl_Widget* focus_ = nullptr;
  String class_name_;
};

FormWindow::FormWindow(TForm& Form)
    : Fl_Double_Window(Form.Left, Form.Top, Form.ClientWidth, Form.ClientHeight), form_(Form) {
  box(FL_FLAT_BOX);
  color(ToFlColor(form_.Color));
  CaptionChanged();
  SetIdentity();
  AddControls();
  end();
  callback(CloseRequested, this);
  Fl::add_system_handler(WatchFocus, this);
}

FormWindow::~FormWindow() { Fl::remove_system_handler(WatchFocus); }

// Task bars and window lists name a window by its class and show the icon
// it carries: the program's name, and the icon the program is built with.
void FormWindow::SetIdentity() {
  class_name_ = ParamStr(0);
  const std::size_t slash = class_name_.find_last_of('/');
  if (slash != String::npos) class_name_.erase(0, slash + 1);
  if (!class_name_.empty()) xclass(class_name_.c_str());

  const unsigned char* data = nullptr;
  std::size_t size = 0;
  IconPicture picture;
  if (!FindResource("MAINICON", data, size) || !DecodeIcon(data, size, picture)) return;
  // The window keeps a copy.
  const Fl_RGB_Image image(picture.rgba.data(), picture.width, picture.height, 4);
  icon(&image);
}

void FormWindow::AddControls() {
  TWinControl* first = form_.FirstTabStop();
  for (int index = 0; index < form_.ControlCount(); ++index) {
    TControl* control = form_.Controls(index);
    Fl_Widget* widget = nullptr;
    if (auto* label = dynamic_cast<TLabel*>(control)) {
      widget = new LabelWidget(*label);
    } else if (auto* button = dynamic_cast<TButton*>(control)) {
      widget = new ButtonWidget(*button);
    } else if (auto* image = dynamic_cast<TImage*>(control)) {
      widget = new ImageWidget(*image);
    }
    if (widget != nullptr && control == first) focus_ = widget;
  }
}

void FormWindow::Show() {
  // A size range of its own keeps the border sizeable; without a
  // resizable() widget the controls keep their places, as designed.
  size_range(1, 1);
  show();
  Display* display = fl_display;
  Window xid = fl_xid(this);
  x11::PlaceFrame(display, xid, form_.Left, form_.Top);
  x11::SetTitleButtons(display, xid, form_.BorderIcons.count(biMinimize) > 0,
                       form_.BorderIcons.count(biMaximize) > 0);
  if (form_.FormStyle == fsStayOnTop) x11::RequestStayOnTop(display, xid);
  if (focus_ != nullptr) focus_->take_focus();
  // With no window manager to hand out the focus the form is active as
  // soon as it is shown.
  if (!x11::WindowManagerRunning(display)) form_.Activate();
}

// Esc closes FLTK windows by default, but not a form without a cancel button.
void FormWindow::CloseRequested(Fl_Widget* /*Widget*/, void* Data) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  static_cast<FormWindow*>(Data)->form_.Close();
}

// FLTK reports no focus on a window's first activation, so the X focus
// events of the window tell when the form becomes active.
int FormWindow::WatchFocus(void* Event, void* Data) {
  auto* self = static_cast<FormWindow*>(Data);
  const XEvent* event = static_cast<const XEvent*>(Event);
  if (event->type != FocusIn && event->type != FocusOut) return 0;
  if (!self->shown() || event->xfocus.window != fl_xid(self)) return 0;
  // Grabs by the window manager and moves within the window change nothing.
  if (event->xfocus.mode == NotifyGrab || event->xfocus.mode == NotifyUngrab) return 0;
  if (event->xfocus.detail == NotifyInferior || event->xfocus.detail == NotifyPointer) return 0;
  if (event->type == FocusIn) {
    self->form_.Activate();
  } else {
    self->form_.Deactivate();
  }
  return 0;
}

}  // namespace

}  // namespace vcl::fltk

namespace vcl::backend {

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form) {
  return std::make_unique<fltk::FormWindow>(Form);
}

}  // namespace vcl::backend
