#pragma once
// One cubic Bézier curve: start P0, first control point P1, second control point P2, end P3.
// Millimetres, y growing downwards.
#include "platform/PointF.h"

struct CubicBezierCurve {
  TPointF P0;
  TPointF P1;
  TPointF P2;
  TPointF P3;

  constexpr bool operator==(const CubicBezierCurve&) const = default;
};
