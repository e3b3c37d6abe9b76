/*
 * Builds circles, segments and line equations for tangent geometry, and measures lengths and
 * distances. A line equation stands for A*x + B*y + C = 0 with (A, B) of unit length, which the
 * foot point relies on. Coordinates are single values, while coefficients and lengths are worked
 * out in double.
 */
#include "geometry/GeomTangentCommon.h"

#include <cmath>

namespace skivora {

TGeomCircle TGeomCircle::Create(const TPointF& ACenter, double ARadius)
{
  return {ACenter, ARadius};
}

TGeomLineEq TGeomLineEq::Create(double AA, double AB, double AC)
{
  const double h = std::hypot(AA, AB);
  // Dividing all three keeps the line: (3, 4, 10) becomes (0.6, 0.8, 2). A normal near zero has no
  // direction.
  if (h < 1e-9) return {};
  return {AA / h, AB / h, AC / h};
}

TGeomLineEq TGeomLineEq::FromPoints(const TPointF& P1, const TPointF& P2)
{
  const double dx = double(P2.x) - P1.x;
  const double dy = double(P2.y) - P1.y;
  const double len = std::hypot(dx, dy);
  // Coinciding points give the vertical line through P1. Otherwise (0, 2) and (4, 2) give a = 0, b
  // = 1, c = -2.
  if (len < 1e-9) return {1.0, 0.0, -double(P1.x)};
  const double a = -dy / len;
  const double b = dx / len;
  return {a, b, -(a * P1.x + b * P1.y)};
}

double TGeomLineEq::DistanceToPoint(const TPointF& P) const
{
  return std::fabs(SignedDistanceToPoint(P));
}

TPointF TGeomLineEq::FootPoint(const TPointF& P) const
{
  const double s = SignedDistanceToPoint(P);
  return {float(P.x - s * A), float(P.y - s * B)};
}

TGeomLine TGeomLine::Create(const TPointF& AStartPoint, const TPointF& AEndPoint)
{
  return {AStartPoint, AEndPoint};
}

double TGeomLine::Length() const
{
  const TPointF d = Direction();
  return std::hypot(double(d.x), double(d.y));
}

TGeomLineEq TGeomLine::ToLineEq() const
{
  const TPointF d = Direction();
  const double dx = d.x;
  const double dy = d.y;
  // A segment of almost no length gets Create's default equation here, but a vertical line from
  // LineEqOfLine.
  return TGeomLineEq::Create(-dy, dx, dy * StartPoint.x - dx * StartPoint.y);
}

TGeomPrimitive TGeomPrimitive::FromCircle(const TGeomCircle& C)
{
  TGeomPrimitive p;
  p.Kind = gpkCircle;
  p.Circle = C;
  return p;
}

TGeomPrimitive TGeomPrimitive::FromLine(const TGeomLine& L)
{
  TGeomPrimitive p;
  p.Kind = gpkLine;
  p.Line = L;
  return p;
}

bool SameCircle(const TGeomTangentCircleSolution& S1, const TGeomTangentCircleSolution& S2, double CenterTol,
                double RadiusTol)
{
  return GeomPointDistance(S1.Circle.Center, S2.Circle.Center) <= CenterTol &&
         std::fabs(S1.Circle.Radius - S2.Circle.Radius) <= RadiusTol;
}

double VecLength(const TPointF& V)
{
  // Squaring in double keeps large single values from overflowing.
  return std::sqrt(double(V.x) * V.x + double(V.y) * V.y);
}

double GeomPointDistance(const TPointF& P1, const TPointF& P2)
{
  return VecLength(P2 - P1);
}

TGeomLineEq LineEqOfLine(const TGeomLine& L)
{
  return TGeomLineEq::FromPoints(L.StartPoint, L.EndPoint);
}

} // namespace skivora
