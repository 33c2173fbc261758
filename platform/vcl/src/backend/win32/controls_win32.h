// The native side of the controls on a form: graphic controls painted by
// the form's window, push buttons as the system's own button windows.
#ifndef VCL_BACKEND_WIN32_CONTROLS_WIN32_H
#define VCL_BACKEND_WIN32_CONTROLS_WIN32_H

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>

#include "backend/win32/look_win32.h"
#include "backend/win32/picture_win32.h"

namespace vcl::win32 {

// A control without a window of its own: its parent paints it and asks
// where it is for mouse clicks.
class GraphicPeer : public TControlPeer {
 public:
  GraphicPeer(TControl& Control, HWND Parent);
  ~GraphicPeer() override;
  GraphicPeer(const GraphicPeer&) = delete;
  GraphicPeer& operator=(const GraphicPeer&) = delete;

  TControl& Control() const { return control_; }
  bool Contains(POINT Point) const;
  // Paints the control into the parent's client area on Dc, cut at the
  // control's bounds.
  void Paint(HDC Dc) const;
  // Asks the parent to repaint where the control was and where it is now.
  void Changed() override;

 protected:
  virtual void PaintInside(HDC Dc) const = 0;
  // The control's rectangle on the parent's client area.
  RECT Bounds() const;

 private:
  TControl& control_;
  HWND parent_;
  RECT painted_;
};

// One line of the caption from the label's top, aligned within it, never
// wrapped; what does not fit is cut at the label's sides.
class LabelPeer : public GraphicPeer {
 public:
  LabelPeer(TLabel& Label, HWND Parent) : GraphicPeer(Label, Parent), label_(Label) {}

 protected:
  void PaintInside(HDC Dc) const override;

 private:
  TLabel& label_;
};

// The picture unscaled at the image's top left corner.
class ImagePeer : public GraphicPeer {
 public:
  ImagePeer(TImage& Image, HWND Parent);

 protected:
  void PaintInside(HDC Dc) const override;

 private:
  TImage& image_;
  Picture picture_;
};

// A push button window with the control's caption and font. As the button
// with the focus it is drawn as the default one.
class ButtonPeer : public TControlPeer {
 public:
  ButtonPeer(TButton& Button, HWND Parent, int Id, bool Focused);
  ~ButtonPeer() override;
  ButtonPeer(const ButtonPeer&) = delete;
  ButtonPeer& operator=(const ButtonPeer&) = delete;

  TButton& Button() const { return button_; }
  HWND Handle() const { return window_; }
  int Id() const { return id_; }
  void Changed() override;

 private:
  TButton& button_;
  HWND window_;
  int id_;
};

}  // namespace vcl::win32

#endif
