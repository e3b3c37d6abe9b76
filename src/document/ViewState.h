#pragma once
// The view of the canvas: pixels per millimetre and the offset in pixels, with the values a
// zoom or pan started from.
#include "platform/PointF.h"

namespace skivora {

struct ViewState {
  TPointF FScale{10.0f, 10.0f}; // pixels per millimetre
  TPointF FOffset{0.0f, 0.0f};  // pixels
  TPointF FPrevScale;
  TPointF FOriginalOffset;
};

} // namespace skivora
