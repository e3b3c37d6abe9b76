#pragma once
// The approximate parallel curve of a cubic Bézier at a signed distance, as one cubic. On the
// screen (y downwards) a positive distance lies on the left of the direction of travel.
#include "geometry/CubicBezierCurve.h"

// The curve's point at t, computed in float.
TPointF BezierPoint(const CubicBezierCurve& curve, float t);
// The curve's derivative at t.
TPointF BezierDerivative(const CubicBezierCurve& curve, float t);
// The curve's point at t moved by d along its left normal; the point itself where the
// derivative vanishes.
TPointF BezierOffsetPoint(const CubicBezierCurve& curve, float t, float d);
// One cubic through the offset points at t = 0, 1/3, 2/3 and 1, its end handles turned back
// onto the given curve's end directions.
CubicBezierCurve OffsetBezier(const CubicBezierCurve& curve, float d);
