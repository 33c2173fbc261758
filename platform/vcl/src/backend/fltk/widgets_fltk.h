// FLTK widgets that draw the library's controls.
#ifndef VCL_BACKEND_FLTK_WIDGETS_FLTK_H
#define VCL_BACKEND_FLTK_WIDGETS_FLTK_H

#include <memory>

#include <FL/Fl_Button.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>

namespace vcl::fltk {

// Follows its control's bounds and redraws when the control changes.
template <class Base>
class ControlWidget : public Base, public TControlPeer {
 public:
  explicit ControlWidget(TControl& Control)
      : Base(Control.Left, Control.Top, Control.Width, Control.Height), control_(Control) {
    control_.Peer = this;
  }
  ~ControlWidget() override { control_.Peer = nullptr; }

  void Changed() override {
    bool moved = this->x() != control_.Left || this->y() != control_.Top ||
                 this->w() != control_.Width || this->h() != control_.Height;
    if (moved && this->parent() != nullptr) this->parent()->redraw();
    this->resize(control_.Left, control_.Top, control_.Width, control_.Height);
    this->redraw();
  }

 protected:
  TControl& control_;
};

// The caption drawn from the top: a line break starts a new line, a tab
// moves on to its stop, long lines are not wrapped; all cut at the label's
// bounds.
class LabelWidget : public ControlWidget<Fl_Widget> {
 public:
  explicit LabelWidget(TLabel& Label) : ControlWidget(Label), label_(Label) {}
  void draw() override;
  int handle(int Event) override;

 private:
  TLabel& label_;
};

// Enter presses it as well as Space while it has the focus.
class ButtonWidget : public ControlWidget<Fl_Button> {
 public:
  explicit ButtonWidget(TButton& Button);
  void draw() override;
  int handle(int Event) override;

 private:
  static void Pressed(Fl_Widget* Widget, void* Data);
  TButton& button_;
};

class ImageWidget : public ControlWidget<Fl_Widget> {
 public:
  explicit ImageWidget(TImage& Image);
  ~ImageWidget() override;
  void draw() override;

 private:
  TImage& image_;
  // The decoded picture until it is first drawn; from then on only the X
  // server's copy of it is kept.
  std::unique_ptr<Fl_RGB_Image> picture_;
  Fl_Offscreen drawn_ = 0;
  int drawn_width_ = 0;
  int drawn_height_ = 0;
};

}  // namespace vcl::fltk

#endif
