#include "backend/fltk/widgets_fltk.h"

#include <malloc.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <vcl/jpeg.h>

#include "backend/fltk/jpeg_decoder_fltk.h"
#include "backend/fltk/look_fltk.h"
#include "backend/text_layout.h"
#include "text/accelerator.h"
#include "text/visual_order.h"

namespace vcl::fltk {

namespace {

// Draws the part of Text .. End, its left edge at Left, that reaches into
// [X, X + W). Only that part is drawn: the X server takes 16-bit
// coordinates, and the far left end of a line some thousand characters
// long would wrap round and put the line out of sight.
void DrawVisible(const FaceChoice& Chosen, const char* Text, const char* End, double Left,
                 int Baseline, int X, int W) {
  const char* first = Text;
  while (first < End) {
    const int size = CharacterSize(first, End);
    const double advance = TextWidth(Chosen, first, first + size);
    if (Left + advance > X) break;
    Left += advance;
    first += size;
  }
  const char* last = first;
  for (double right = Left; last < End && right < X + W;) {
    const int size = CharacterSize(last, End);
    right += TextWidth(Chosen, last, last + size);
    last += size;
  }
  DrawText(Chosen, first, last, Left, Baseline);
}

// Draws one line, its tabs expanded, aligned within [X, X + W); returns
// where its left edge is.
double DrawLine(const FaceChoice& Chosen, const Line& Line, TAlignment Alignment, int X,
                int Baseline, int W) {
  const double width = LineWidth(Chosen, Line);
  const double start = backend::AlignedLeft(Alignment, X, W, static_cast<int>(std::lround(width)));
  double offset = 0;
  const char* segment = Line.begin;
  for (const char* c = Line.begin; c <= Line.end && start + offset < X + W; ++c) {
    if (c < Line.end && *c != '\t') continue;
    const double segment_width = TextWidth(Chosen, segment, c);
    if (start + offset + segment_width > X)
      DrawVisible(Chosen, segment, c, start + offset, Baseline, X, W);
    offset += segment_width;
    if (c < Line.end) offset = NextTabStop(Chosen, offset);
    segment = c + 1;
  }
  return start;
}

// Underlines the character of Size bytes at Marked in Line, drawn with its
// left edge at Left: a pixel high under the base line, a pixel shorter than
// the character's advance, as the platform underlines it.
void Underline(const FaceChoice& Chosen, const Line& Line, const char* Marked, std::size_t Size,
               double Left, int Baseline) {
  // The overhang of bold counts once, at the end of the line.
  const fltk::Line before{Line.begin, Marked};
  const double x =
      Left + LineWidth(Chosen, before) - (before.begin < before.end ? Chosen.pen.overstrike : 0);
  const int width = static_cast<int>(std::lround(TextWidth(Chosen, Marked, Marked + Size))) - 1;
  if (width > 0) fl_rectf(static_cast<int>(std::lround(x)), Baseline + 1, width, 1);
}

// Draws Shown, in the face Chosen, one line under the other from Top, each
// in the order it is shown: each line's cell starts with the internal
// leading, where the marks above capitals sit, as the platform places it.
void DrawLines(const FaceChoice& Chosen, const TFont& Font, const vcl::ShownCaption& Shown,
               TAlignment Alignment, int X, int Top, int W, int Bottom) {
  fl_color(ToFlColor(Font.Color));
  int top = Top;
  std::vector<std::size_t> moved;
  for (const Line& line : SplitLines(Shown.text)) {
    if (top >= Bottom) break;
    const std::size_t start = static_cast<std::size_t>(line.begin - Shown.text.data());
    const std::string shown = vcl::VisualOrder(
        std::string_view(line.begin, static_cast<std::size_t>(line.end - line.begin)), &moved);
    const Line visual{shown.data(), shown.data() + shown.size()};
    const int baseline = top + Chosen.pen.ascent;
    const double left = DrawLine(Chosen, visual, Alignment, X, baseline, W);
    for (const vcl::ShownCaption::Mark& mark : Shown.marks) {
      if (mark.offset < start || mark.offset >= start + shown.size()) continue;
      Underline(Chosen, visual, shown.data() + moved[mark.offset - start], mark.size, left,
                baseline);
    }
    top += Chosen.pen.Height();
  }
}

// Picture's copy in the X server, made a row at a time: FLTK converts the
// pixels it is given through a buffer that it keeps for the rest of the
// program, as large as the most it was ever given at once.
Fl_Offscreen ToServer(const Fl_RGB_Image& Picture) {
  // fl_create_offscreen, without its sign conversions.
  const Fl_Offscreen copy = XCreatePixmap(
      fl_display, RootWindow(fl_display, fl_screen), static_cast<unsigned>(Picture.w()),
      static_cast<unsigned>(Picture.h()), static_cast<unsigned>(fl_visual->depth));
  const auto* pixels = reinterpret_cast<const unsigned char*>(Picture.data()[0]);
  const int row = Picture.ld() != 0 ? Picture.ld() : Picture.w() * Picture.d();
  fl_begin_offscreen(copy);
  for (int y = 0; y < Picture.h(); ++y) {
    fl_draw_image(pixels + static_cast<std::ptrdiff_t>(row) * y, 0, y, Picture.w(), 1, Picture.d());
  }
  fl_end_offscreen();
  return copy;
}

}  // namespace

void LabelWidget::draw() {
  fl_push_clip(x(), y(), w(), h());
  fl_rectf(x(), y(), w(), h(), ToFlColor(label_.Color));
  // Text starts at the top, as the platform's labels place it, with
  // the accelerator characters shown.
  const vcl::ShownCaption shown = vcl::ShowAccelerators(label_.Caption);
  FaceChoice chosen;
  if (SelectFont(label_.Font, shown.text, chosen)) {
    DrawLines(chosen, label_.Font, shown, label_.Alignment, x(), y(), w(), y() + h());
  }
  fl_pop_clip();
}

int LabelWidget::handle(int Event) {
  switch (Event) {
    case FL_PUSH:
      return Fl::event_button() == FL_LEFT_MOUSE ? 1 : 0;
    case FL_RELEASE:
      if (Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(this)) label_.Click();
      return 1;
    default:
      return 0;
  }
}

ButtonWidget::ButtonWidget(TButton& Button) : ControlWidget(Button), button_(Button) {
  color(ToFlColor(clBtnFace));
  callback(Pressed, this);
}

void ButtonWidget::Pressed(Fl_Widget* /*Widget*/, void* Data) {
  static_cast<ButtonWidget*>(Data)->button_.Click();
}

void ButtonWidget::draw() {
  draw_box(value() ? down_box() : box(), color());
  int shift = value() ? 1 : 0;
  vcl::ShownCaption caption;
  caption.text = button_.Caption;
  FaceChoice chosen;
  if (SelectFont(button_.Font, caption.text, chosen)) {
    const int top = y() + shift + (h() - chosen.pen.Height()) / 2;
    DrawLines(chosen, button_.Font, caption, taCenter, x() + shift, top, w(), y() + h());
  }
  if (Fl::focus() == this) draw_focus();
}

int ButtonWidget::handle(int Event) {
  bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
  if (Event == FL_KEYBOARD && Fl::focus() == this && enter) {
    do_callback();
    return 1;
  }
  return Fl_Button::handle(Event);
}

ImageWidget::ImageWidget(TImage& Image) : ControlWidget(Image), image_(Image) {
  // The picture was checked whole when the form was read.
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(Image.Picture.Graphic())) {
    std::string error;
    picture_ = DecodeJpeg(jpeg->Bytes(), error);
    if (!picture_) Fl::warning("%s: %s", Image.Name.c_str(), error.c_str());
  }
}

ImageWidget::~ImageWidget() {
  if (drawn_ != 0) fl_delete_offscreen(drawn_);
}

void ImageWidget::draw() {
  if (picture_ && drawn_ == 0) {
    drawn_width_ = picture_->w();
    drawn_height_ = picture_->h();
    drawn_ = ToServer(*picture_);
    picture_.reset();
    // The picture lay amid the heap, where its pages would stay for
    // allocations that a notice on the screen no longer makes.
    malloc_trim(0);
  }
  fl_push_clip(x(), y(), w(), h());
  fl_rectf(x(), y(), w(), h(), ToFlColor(image_.Color));
  if (drawn_ != 0) fl_copy_offscreen(x(), y(), drawn_width_, drawn_height_, drawn_, 0, 0);
  fl_pop_clip();
}

}  // namespace vcl::fltk
