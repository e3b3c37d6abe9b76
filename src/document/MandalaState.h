#pragma once
// Mandala drawing: whether new shapes are repeated round the centre, the centre and the colours
// of the section guides.
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

namespace skivora {

struct MandalaState {
  bool FIsMandalaMode = false;
  bool FSkipMandalaIntersections = false;
  bool FIsMandalaCenterChangeMode = false; // the next click sets the centre
  TPointF FLastMandalaCenter;
  float FLastMandalaSectionLength = 1000.0f;
  TAlphaColor FMandalaSectionColor = 0xFFFFFFFF;
  TAlphaColor FMandalaSectionColor2 = 0xFFFF0000;
};

} // namespace skivora
