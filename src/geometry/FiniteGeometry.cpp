/*
 * Judges a shape by the numbers its kind is drawn from, then by the points of its outline, and
 * changes nothing in it. The stricter test, fitsSinglePrecision, runs hasFiniteGeometry first and
 * then holds the points to half the range of single values. Both switch on the kind, so a new kind
 * needs a case in each; without one, its outline alone is looked at.
 */
#include "geometry/FiniteGeometry.h"

#include "geometry/SKPath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace skivora {
namespace {

bool finite(const TPointF& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool allFinite(std::initializer_list<TPointF> points, std::initializer_list<float> values)
{
  for (const TPointF& p : points)
    if (!finite(p)) return false;
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// An arc goes out as cubic pieces of at most 90 degrees, whose control points lie up to
// 1.15 radii from its centre: the arc is writable only when 4/3 of its radius about its centre
// stays within the range of single values.
bool arcPiecesFit(const TSK_Path& arc)
{
  constexpr double limit = std::numeric_limits<float>::max();
  // Worked in double because the sum may leave the single range: a centre at x = 3e38 with radius
  // 4e37 reaches about 3.53e38, over the limit of about 3.40e38, and is refused.
  const double reach = 4.0 / 3.0 * std::max(std::fabs(double(arc.FWidth)), std::fabs(double(arc.FHeight)));
  return std::fabs(double(arc.FCenter.x)) + reach <= limit && std::fabs(double(arc.FCenter.y)) + reach <= limit;
}

} // namespace

bool hasFiniteGeometry(const TSK_Path& s)
{
  bool own = true;
  switch (s.Kind()) {
  case TShapeKind::Line:
    own = allFinite({s.FStartPt, s.FEndPt}, {});
    break;
  case TShapeKind::Bezier:
    own = allFinite({s.FStartPt, s.FBezierCp1, s.FBezierCp2, s.FEndPt}, {});
    break;
  case TShapeKind::Arc:
    own = allFinite({s.FCenter, s.FStartPt, s.FEndPt}, {s.FWidth, s.FHeight, s.FSweepAngle}) && arcPiecesFit(s);
    break;
  case TShapeKind::Ellipse:
    own = allFinite({s.FCenter}, {s.FWidth, s.FHeight, s.FRotation});
    break;
  case TShapeKind::Dot:
  case TShapeKind::StitchHole:
    own = allFinite({s.FCenter}, {});
    break;
  // No numbers of these kinds are checked, so the outline alone decides, and an empty one passes.
  case TShapeKind::Text:
  case TShapeKind::Other:
  case TShapeKind::Unknown:
    break;
  }
  if (!own) return false;
  for (const TPathPoint& p : s.Data().points())
    if (!finite(p.Point)) return false;
  return true;
}

bool fitsSinglePrecision(const TSK_Path& s)
{
  if (!hasFiniteGeometry(s)) return false;
  // Points at -1.7e38 and 1.7e38 lie 3.4e38 apart, just inside the range.
  constexpr double half = std::numeric_limits<float>::max() / 2.0;
  const auto within = [](const TPointF& p, double reach = 0.0) {
    return std::fabs(double(p.x)) + reach <= half && std::fabs(double(p.y)) + reach <= half;
  };
  // std::max can hide a NaN in its second argument, so this relies on the finite check above.
  const double size = std::max(std::fabs(double(s.FWidth)), std::fabs(double(s.FHeight)));
  bool own = true;
  switch (s.Kind()) {
  case TShapeKind::Line:
    own = within(s.FStartPt) && within(s.FEndPt);
    break;
  case TShapeKind::Bezier:
    own = within(s.FStartPt) && within(s.FBezierCp1) && within(s.FBezierCp2) && within(s.FEndPt);
    break;
  case TShapeKind::Arc: // the cubic pieces reach 4/3 of the radius about the centre
    own = within(s.FCenter, 4.0 / 3.0 * size) && within(s.FStartPt) && within(s.FEndPt);
    break;
  case TShapeKind::Ellipse:
    // Width and height are full sizes here, where an arc's are radii; half the larger bounds the
    // ellipse at any rotation.
    own = within(s.FCenter, size / 2.0);
    break;
  case TShapeKind::Dot:
  case TShapeKind::StitchHole:
    own = within(s.FCenter);
    break;
  case TShapeKind::Text:
  case TShapeKind::Other:
  case TShapeKind::Unknown:
    break;
  }
  if (!own) return false;
  const std::vector<TPathPoint>& points = s.Data().points();
  return std::all_of(points.begin(), points.end(), [&within](const TPathPoint& p) { return within(p.Point); });
}

} // namespace skivora
