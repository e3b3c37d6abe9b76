#include "geometry/FiniteGeometry.h"

#include "geometry/SKPath.h"

#include <cmath>
#include <initializer_list>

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
    own = allFinite({s.FCenter, s.FStartPt, s.FEndPt}, {s.FWidth, s.FHeight, s.FSweepAngle});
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
