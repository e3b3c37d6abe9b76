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

} // namespace skivora
