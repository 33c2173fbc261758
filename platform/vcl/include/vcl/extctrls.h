// Images.
#ifndef VCL_EXTCTRLS_H
#define VCL_EXTCTRLS_H

#include <vcl/controls.h>

// Shows its picture unscaled at its top left corner, cut at its bounds.
class TImage : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

  TPicture Picture;

  bool ReadProperty(const String& PropName, TReader& Reader) override;
};

#endif
