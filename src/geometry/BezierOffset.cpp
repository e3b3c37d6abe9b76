/*
 * Shifts four samples of a cubic sideways by d, fits one cubic through them, then turns its inner
 * control points onto the source's end directions. That last step keeps the end points but can
 * pull the curve off the two middle samples.
 */
#include "geometry/BezierOffset.h"

#include <cmath>

namespace {

// Below this a length counts as zero: no direction can be taken from it.
constexpr double DegenerateLength = 1e-9;

float lengthOf(const TPointF& v)
{
  return float(std::hypot(double(v.x), double(v.y)));
}

} // namespace

TPointF BezierPoint(const CubicBezierCurve& c, float t)
{
  const float b = 1.0f - t;
  const float k0 = b * b * b;
  const float k1 = 3.0f * b * b * t;
  const float k2 = 3.0f * b * t * t;
  const float k3 = t * t * t;
  return {k0 * c.P0.x + k1 * c.P1.x + k2 * c.P2.x + k3 * c.P3.x, k0 * c.P0.y + k1 * c.P1.y + k2 * c.P2.y + k3 * c.P3.y};
}

TPointF BezierDerivative(const CubicBezierCurve& c, float t)
{
  const float b = 1.0f - t;
  const TPointF d = (c.P1 - c.P0) * (b * b) + (c.P2 - c.P1) * (2.0f * t * b) + (c.P3 - c.P2) * (t * t);
  return d * 3.0f;
}

TPointF BezierOffsetPoint(const CubicBezierCurve& c, float t, float d)
{
  const TPointF p = BezierPoint(c, t);
  const TPointF v = BezierDerivative(c, t);
  const float len = lengthOf(v);
  if (len < DegenerateLength) return p;
  // Travelling right, v = (1, 0) gives the shift (0, -d), up the screen for positive d.
  return {p.x + d * (v.y / len), p.y + d * (-v.x / len)};
}

CubicBezierCurve OffsetBezier(const CubicBezierCurve& c, float d)
{
  const TPointF q0 = BezierOffsetPoint(c, 0.0f, d);
  const TPointF qa = BezierOffsetPoint(c, 1.0f / 3.0f, d);
  const TPointF qb = BezierOffsetPoint(c, 2.0f / 3.0f, d);
  const TPointF q3 = BezierOffsetPoint(c, 1.0f, d);

  // The cubic through the four samples at t = 0, 1/3, 2/3, 1.
  CubicBezierCurve r;
  r.P0 = q0;
  r.P3 = q3;
  // Solves the Bernstein equations at 1/3 and 2/3: evenly spaced samples 0, 1, 2, 3 give P1 = (18
  // - 18 + 6) / 6 = 1.
  r.P1 = (q0 * -5.0f + qa * 18.0f - qb * 9.0f + q3 * 2.0f) / 6.0f;
  r.P2 = (q0 * 2.0f - qa * 9.0f + qb * 18.0f - q3 * 5.0f) / 6.0f;

  // Keep the end directions of the given curve, so joints with neighbours stay smooth.
  const float l1 = lengthOf(r.P1 - r.P0);
  const TPointF d1 = c.P1 - c.P0;
  const float d1Len = lengthOf(d1);
  // The fitted length l1 is kept; if the source's P0 and P1 coincide, the fitted handle stands.
  if (l1 > DegenerateLength && d1Len > DegenerateLength) r.P1 = r.P0 + d1 * (l1 / d1Len);

  const float l2 = lengthOf(r.P3 - r.P2);
  const TPointF d2 = c.P3 - c.P2;
  const float d2Len = lengthOf(d2);
  // Subtracted because d2 points towards P3.
  if (l2 > DegenerateLength && d2Len > DegenerateLength) r.P2 = r.P3 - d2 * (l2 / d2Len);
  return r;
}
