// What the classes need from a windowing toolkit. Each backend implements
// this in files named after it (*_fltk.cpp, *_win32.cpp).
#ifndef VCL_BACKEND_BACKEND_H
#define VCL_BACKEND_BACKEND_H

#include <memory>
#include <string>

#include <vcl/forms.h>

// The native window of a form and the controls on it.
class TFormPeer {
 public:
  virtual ~TFormPeer() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void CaptionChanged() = 0;
};

namespace vcl::backend {

// Connects to the display and prepares the fonts; false with a one-line
// reason when there is no display to connect to.
bool Open(std::string& Reason);

// Waits for events and dispatches them.
void HandleEvents();

struct TextSize {
  int width = 0;
  int height = 0;
};
TextSize MeasureText(const TFont& Font, const String& Text);

// The screen's resolution in pixels per inch as desktop programs are told
// it; 96 when the display says nothing.
int ScreenPixelsPerInch();

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form);

}  // namespace vcl::backend

#endif
