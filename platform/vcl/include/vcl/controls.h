// Controls: things with a place on a form.
#ifndef VCL_CONTROLS_H
#define VCL_CONTROLS_H

#include <vector>

#include <vcl/classes.h>
#include <vcl/graphics.h>

class TWinControl;

namespace vcl {
// Number * Numerator / Denominator, rounded half away from zero and held to
// the range of int; Number itself when Denominator is 0.
int MulDiv(int Number, int Numerator, int Denominator);
}  // namespace vcl

// The backend's side of a control, told whenever something visible changed.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  virtual void Changed() = 0;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TProperty<String> Caption;
  TFont Font;
  bool ParentFont = true;
  TColor Color = clBtnFace;
  bool ParentColor = true;
  TNotifyEvent OnClick;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* AParent);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  // Fires OnClick; the backend calls it when the user clicks the control.
  virtual void Click();

  bool ReadProperty(const String& PropName, TReader& Reader) override;
  void Loaded() override;

  // Multiplies place, size and font height by M / D, rounded as MulDiv
  // rounds; a form designed for another screen resolution is scaled so.
  virtual void ChangeScale(int M, int D);

  // Set by the backend while the control has a native side.
  TControlPeer* Peer = nullptr;

 protected:
  virtual void CaptionChanged() { Changed(); }
  void Changed();

 private:
  TWinControl* parent_ = nullptr;
};

// A control that can hold the keyboard focus.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);

  int TabOrder = -1;

  // Scales the control and the controls it holds.
  void ChangeScale(int M, int D) override;
  bool TabStop = false;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const { return controls_[static_cast<std::size_t>(Index)]; }
  // The first control in tab order that takes the focus, or null.
  TWinControl* FirstTabStop() const;

  bool ReadProperty(const String& PropName, TReader& Reader) override;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

// A control drawn on its parent, without a focus of its own.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};

#endif
