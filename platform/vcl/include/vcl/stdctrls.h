// Labels and buttons.
#ifndef VCL_STDCTRLS_H
#define VCL_STDCTRLS_H

#include <vcl/controls.h>

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);

  // Width and height follow the caption; with taRightJustify the right
  // edge stays where it was, otherwise the left edge.
  bool AutoSize = true;
  // Where the caption sits when the label is wider than its text; when it
  // is narrower, the text is cut at the same sides.
  TAlignment Alignment = taLeftJustify;

  bool ReadProperty(const String& PropName, TReader& Reader) override;
  void Loaded() override;

 protected:
  void CaptionChanged() override;

 private:
  void AdjustBounds();
  bool loaded_ = false;
};

// A push button. While it has the focus, Enter and Space both press it.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
};

#endif
