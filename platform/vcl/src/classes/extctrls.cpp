/*
 * Cuts "Picture." off a property name and lets the image's picture read the rest, so
 * "Picture.Data" arrives there as "Data".
 */
#include <vcl/extctrls.h>

#include "text/same_text.h"
#include "streaming/reader.h"

bool TImage::ReadProperty(const String& PropName, TReader& Reader) {
  if (vcl::SameText(PropName.substr(0, 8), "Picture."))
    return Picture.ReadProperty(PropName.substr(8), Reader);
  return TGraphicControl::ReadProperty(PropName, Reader);
}
