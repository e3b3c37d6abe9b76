#pragma once
// The view of the canvas: pixels per millimetre and the offset in pixels, with the values a
// zoom or pan started from.
#include "platform/PointF.h"

namespace skivora {

struct ViewState {
  TPointF FScale{10.0f, 10.0f}; // pixels per millimetre
  TPointF FOffset{0.0f, 0.0f};  // pixels
  // The scale "View All" set last (0 before the first): wheel and pinch zoom may go as far out as
  // it when a drawing fits only below the lower zoom limit, so notches out retrace the notches in.
  float FFittedScale = 0.0f;
  TPointF FPrevScale;
  TPointF FOriginalOffset;
};

} // namespace skivora
