#include "backend/fltk/widgets_fltk.h"

#include <cmath>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <vcl/jpeg.h>

#include "backend/fltk/look_fltk.h"

namespace vcl::fltk {

namespace {

// Left edge of a text of Width pixels aligned within [Left, Left + Room).
int AlignedLeft(TAlignment Alignment, int Left, int Room, int Width)
{
    switch (Alignment) {
    case taRightJustify: return Left + Room - Width;
    case taCenter: return Left + (Room - Width) / 2;
    case taLeftJustify: break;
    }
    return Left;
}

// Draws one line of Text, Font already selected, with its top at Top.
void DrawLine(const TFont& Font, const String& Text, TAlignment Alignment, int X, int Top, int W)
{
    int width = static_cast<int>(std::lround(fl_width(Text.c_str())));
    fl_color(ToFlColor(Font.Color));
    fl_draw(Text.c_str(), AlignedLeft(Alignment, X, W, width), Top + fl_height() - fl_descent());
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
