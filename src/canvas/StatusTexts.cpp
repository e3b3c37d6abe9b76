#include "canvas/StatusTexts.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/OutlineIntersections.h"
#include "platform/NumberText.h"

#include <utility>

namespace skivora {
namespace {

// Half length of the perpendicular bisectors whose crossing is the centre (mm).
constexpr float kBisectorReach = 10000.0f;

// The perpendicular bisector of p–q as a long segment through its midpoint.
std::pair<TPointF, TPointF> bisector(TPointF p, TPointF q)
{
  const TPointF mid = (p + q) / 2.0f;
  const TPointF along = RotateDirection(UnitVector(p, q), 90.0f) * kBisectorReach;
  return {mid - along, mid + along};
}

} // namespace

std::optional<ThreePointCircle> ShowLineAngleStatus(TPointF A, TPointF& B, TPointF& C)
{
  if (PointDistance(A, C) > PointDistance(A, B) || PointDistance(A, B) < PointDistance(B, C)) std::swap(B, C);
  const auto [a1, a2] = bisector(A, C);
  const auto [b1, b2] = bisector(B, C);
  TPointF centre;
  if (!CalcLinesCrossPoint(a1, a2, b1, b2, centre)) return std::nullopt;
  return ThreePointCircle{centre, "Angle=" + formatShortNumber(RotationSign(A, C, centre))};
}

} // namespace skivora
