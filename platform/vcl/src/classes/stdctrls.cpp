/*
 * Reads the properties of labels and fits an automatically sized label to its caption. The fitting
 * waits until the label is loaded and is repeated at each change of caption.
 */
#include <vcl/stdctrls.h>

#include "backend/backend.h"
#include "text/same_text.h"
#include "streaming/reader.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}

bool TLabel::ReadProperty(const String& PropName, TReader& Reader) {
  if (vcl::SameText(PropName, "AutoSize")) {
    Reader.ReadBool(AutoSize);
  } else if (vcl::SameText(PropName, "Alignment")) {
    Reader.ReadEnum(Alignment, {{"taLeftJustify", taLeftJustify},
                                {"taRightJustify", taRightJustify},
                                {"taCenter", taCenter}});
  } else {
    return TGraphicControl::ReadProperty(PropName, Reader);
  }
  return true;
}

void TLabel::Loaded() {
  // The inherited step comes first, because it may bring in the parent's font, with which the text
  // is then measured.
  TGraphicControl::Loaded();
  loaded_ = true;
  AdjustBounds();
}

void TLabel::CaptionChanged() {
  // While the description is read the font may not be known yet.
  if (loaded_) AdjustBounds();
  Changed();
}

void TLabel::AdjustBounds() {
  if (!AutoSize) return;
  vcl::backend::TextSize size = vcl::backend::MeasureText(Font, Caption);
  // A right-aligned label keeps its right edge: with Left 100, Width 50 and a text 30 wide, it
  // moves to 120.
  int left = Alignment == taRightJustify ? Left + Width - size.width : Left;
  SetBounds(left, Top, size.width, size.height);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { TabStop = true; }
