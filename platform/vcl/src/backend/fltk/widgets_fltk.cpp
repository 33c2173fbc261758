#include "backend/fltk/widgets_fltk.h"

#include <cmath>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <vcl/jpeg.h>

#include "backend/fltk/look_fltk.h"
#include "backend/text_layout.h"

namespace vcl::fltk {

namespace {

// The bytes of the character that starts at Text.
int CharacterSize(const char* Text, const char* End)
{
    const int size = fl_utf8len1(*Text);
    return size < 1 || size > End - Text ? 1 : size;
}

// The width of a text, measured in pieces: the X font library reports a
// text's advance in 16 bits, which a few thousand characters overrun.
double TextWidth(const char* Text, const char* End)
{
    constexpr int kPiece = 256;
    double width = 0;
    while (Text < End) {
        const char* piece_end = Text;
        while (piece_end < End && piece_end - Text < kPiece) piece_end += CharacterSize(piece_end, End);
        width += fl_width(Text, static_cast<int>(piece_end - Text));
        Text = piece_end;
    }
    return width;
}

// Draws one line of Text, Font already selected, with its top at Top.
void DrawLine(const TFont& Font, const String& Text, TAlignment Alignment, int X, int Top, int W)
{
    fl_color(ToFlColor(Font.Color));
    const int baseline = Top + fl_height() - fl_descent();
    const char* text = Text.c_str();
    const char* end = text + Text.size();
    const double width = TextWidth(text, end);
    if (width <= W) {
        fl_draw(text, backend::AlignedLeft(Alignment, X, W, static_cast<int>(std::lround(width))), baseline);
        return;
    }
    // Only the characters that reach into [X, X + W) are drawn: the X server
    // takes 16-bit coordinates, and the far left end of a line some thousand
    // characters long would wrap round and put the line out of sight.
    double left = backend::AlignedLeft(Alignment, X, W, static_cast<int>(std::lround(width)));
    const char* first = text;
    while (first < end) {
        const int size = CharacterSize(first, end);
        const double advance = fl_width(first, size);
        if (left + advance > X) break;
        left += advance;
        first += size;
    }
    const char* last = first;
    for (double right = left; last < end && right < X + W;) {
        const int size = CharacterSize(last, end);
        right += fl_width(last, size);
        last += size;
    }
    fl_draw(first, static_cast<int>(last - first), static_cast<int>(std::lround(left)), baseline);
}

}  // namespace

void LabelWidget::draw()
{
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), ToFlColor(label_.Color));
    // Text starts at the top, as the platform's labels place it.
    SelectFont(label_.Font);
    DrawLine(label_.Font, label_.Caption, label_.Alignment, x(), y(), w());
    fl_pop_clip();
}

int LabelWidget::handle(int Event)
{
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

ButtonWidget::ButtonWidget(TButton& Button) : ControlWidget(Button), button_(Button)
{
    color(ToFlColor(clBtnFace));
    callback(Pressed, this);
}

void ButtonWidget::Pressed(Fl_Widget* /*Widget*/, void* Data)
{
    static_cast<ButtonWidget*>(Data)->button_.Click();
}

void ButtonWidget::draw()
{
    draw_box(value() ? down_box() : box(), color());
    int shift = value() ? 1 : 0;
    SelectFont(button_.Font);
    DrawLine(button_.Font, button_.Caption, taCenter, x() + shift, y() + shift + (h() - fl_height()) / 2, w());
    if (Fl::focus() == this) draw_focus();
}

int ButtonWidget::handle(int Event)
{
    bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
    if (Event == FL_KEYBOARD && Fl::focus() == this && enter) {
        do_callback();
        return 1;
    }
    return Fl_Button::handle(Event);
}

ImageWidget::ImageWidget(TImage& Image) : ControlWidget(Image), image_(Image)
{
    // The picture was checked whole when the form was read.
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(Image.Picture.Graphic())) {
        picture_ = std::make_unique<Fl_JPEG_Image>(Image.Name.c_str(), jpeg->Bytes().data());
        if (picture_->fail() != 0) picture_.reset();
    }
}

void ImageWidget::draw()
{
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), ToFlColor(image_.Color));
    if (picture_) picture_->draw(x(), y());
    fl_pop_clip();
}

}  // namespace vcl::fltk
