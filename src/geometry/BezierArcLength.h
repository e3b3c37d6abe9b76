#pragma once
// Arc length along a cubic Bézier curve and the point at a given length. Parameters and lengths
// are doubles; points are float like every drawing coordinate.
#include "geometry/CubicBezierCurve.h"

// pt := the curve's point at parameter t.
void CubicBezierPointAt(const CubicBezierCurve& curve, TPointF& pt, double t);
// Arc length from t0 to t1 by 10-point Gauss–Legendre quadrature; negative when t0 > t1.
double BezierArcLengthBetween(const CubicBezierCurve& curve, double t0, double t1);
double BezierArcLength(const CubicBezierCurve& curve);
// total := the whole arc length; pt := the point whose arc length from the start is target
// (P0 for target <= 0 or a curve of no length, P3 for target >= total).
void BezierPointAtLength(const CubicBezierCurve& curve, double& total, TPointF& pt, double target);
