/*
 * Holds what visible controls share: bounds, scaling, inherited font and colour, and the reading
 * of their properties. ReadProperty handles the names a class knows and passes others to its base
 * class, so false at the end means an unknown name. Loaded then copies font and colour from the
 * parent where the control still asks for that. Changes to the bounds reach the screen through
 * Peer, if there is one.
 */
#include <vcl/controls.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "text/same_text.h"
#include "streaming/reader.h"

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), Caption([this] { CaptionChanged(); }) {}

void TControl::SetParent(TWinControl* AParent) {
  parent_ = AParent;
  if (parent_ != nullptr) parent_->controls_.push_back(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Left = ALeft;
  Top = ATop;
  Width = AWidth;
  Height = AHeight;
  Changed();
}

int vcl::MulDiv(int Number, int Numerator, int Denominator) {
  // A zero denominator leaves the number as it is instead of dividing.
  if (Denominator == 0) return Number;
  const long long product = static_cast<long long>(Number) * Numerator;
  long long result = product / Denominator;
  const long long rest = product % Denominator;
  // Rounds to the nearest integer, halves away from zero. For -7 * 1 / 2 the division gives -3
  // with rest -1; twice the rest reaches the denominator, so the result becomes -4. The product is
  // 64 bits wide, so it cannot overflow.
  if (2 * std::llabs(rest) >= std::llabs(Denominator))
    result += (product < 0) != (Denominator < 0) ? -1 : 1;
  result = std::clamp<long long>(result, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max());
  return static_cast<int>(result);
}

void TControl::ChangeScale(int M, int D) {
  // Right and bottom edges are scaled as well as the left and top ones,
  // so that controls side by side stay side by side.
  const int left = vcl::MulDiv(Left, M, D);
  const int top = vcl::MulDiv(Top, M, D);
  // Example for 120/96: Left 5 and Width 5 give a left edge of 6 and a right edge of 13, so a
  // width of 7, and a neighbour at 10 also moves to 13. Scaling the width by itself would give 6
  // and leave a gap.
  const int width = vcl::MulDiv(Left + Width, M, D) - left;
  const int height = vcl::MulDiv(Top + Height, M, D) - top;
  // Only a font of the control's own is scaled here; an inherited one is copied from the parent in
  // Loaded.
  if (!ParentFont) Font.Height = vcl::MulDiv(Font.Height, M, D);
  SetBounds(left, top, width, height);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Changed() {
  if (Peer != nullptr) Peer->Changed();
}

bool TControl::ReadProperty(const String& PropName, TReader& Reader) {
  using vcl::SameText;
  if (SameText(PropName.substr(0, 5), "Font.")) {
    // A font of its own ends the use of the parent's.
    ParentFont = false;
    // The five characters of "Font." are cut off, so the font sees "Height" for "Font.Height".
    return Font.ReadProperty(PropName.substr(5), Reader);
  }
  if (SameText(PropName, "Left")) {
    Reader.ReadInteger(Left);
  } else if (SameText(PropName, "Top")) {
    Reader.ReadInteger(Top);
  } else if (SameText(PropName, "Width")) {
    Reader.ReadInteger(Width);
  } else if (SameText(PropName, "Height")) {
    Reader.ReadInteger(Height);
  } else if (SameText(PropName, "Caption")) {
    String text;
    if (Reader.ReadString(text)) Caption = text;
  } else if (SameText(PropName, "ParentFont")) {
    Reader.ReadBool(ParentFont);
  } else if (SameText(PropName, "Color")) {
    // Without this, Loaded would replace the colour just read with the parent's.
    ParentColor = false;
    Reader.ReadColor(Color);
  } else if (SameText(PropName, "ParentColor")) {
    Reader.ReadBool(ParentColor);
  } else if (SameText(PropName, "OnClick")) {
    Reader.ReadEvent(OnClick);
  } else {
    return TComponent::ReadProperty(PropName, Reader);
  }
  // True means that the name was known, not that its value could be read.
  return true;
}

void TControl::Loaded() {
  if (parent_ == nullptr) return;
  // Font and colour are copied, not shared, so the parent must have its final values before its
  // children get here.
  if (ParentFont) Font = parent_->Font;
  if (ParentColor) Color = parent_->Color;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl* TWinControl::FirstTabStop() const {
  TWinControl* first = nullptr;
  for (TControl* control : controls_) {
    auto* candidate = dynamic_cast<TWinControl*>(control);
    if (candidate == nullptr || !candidate->TabStop) continue;
    // Looks at direct children only. With equal TabOrder the one added first wins, as the
    // comparison is strict.
    if (first == nullptr || candidate->TabOrder < first->TabOrder) first = candidate;
  }
  return first;
}

void TWinControl::ChangeScale(int M, int D) {
  for (TControl* control : controls_) control->ChangeScale(M, D);
  TControl::ChangeScale(M, D);
}

bool TWinControl::ReadProperty(const String& PropName, TReader& Reader) {
  if (vcl::SameText(PropName, "TabOrder")) {
    Reader.ReadInteger(TabOrder);
  } else if (vcl::SameText(PropName, "TabStop")) {
    Reader.ReadBool(TabStop);
  } else {
    return TControl::ReadProperty(PropName, Reader);
  }
  return true;
}
