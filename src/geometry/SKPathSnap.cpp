// Snap points of a shape: a fixed set per kind in a fixed order, or every outline point.
#include "geometry/BezierArcLength.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPathMeasure.h"

#include <cmath>

namespace {

// Width and height closer than this make an ELLIPSE a circle with nine snap points.
constexpr float CircleTolerance = 0.001f;

} // namespace

TPointFArray TSK_Path::getControlPoints(bool IncludeCenterForArc, bool forceEachPathPoints, bool DoBezierQuaters)
{
  if (forceEachPathPoints) return outlinePointList(FData);

  TPointFArray result;
  auto AddPoint = [&result](const TPointF& p) { result.push_back(p); };
  const TPointF c = FCenter;
  const TPointF s = FStartPt;
  const TPointF e = FEndPt;
  const float w = FWidth;
  const float h = FHeight;

  if (isKind(*this, TShapeKind::Ellipse) && std::fabs(w - h) <= CircleTolerance) {
    const float r = w / 2.0f;
    const float k = float(1.0 / std::sqrt(2.0));
    AddPoint({c.x, c.y - h / 2.0f});
    AddPoint({c.x + r * k, c.y + r * -k});
    AddPoint({c.x + w / 2.0f, c.y});
    AddPoint({c.x + r * k, c.y + r * k});
    AddPoint({c.x, c.y + h / 2.0f});
    AddPoint({c.x + r * -k, c.y + r * k});
    AddPoint({c.x - w / 2.0f, c.y});
    AddPoint({c.x + r * -k, c.y + r * -k});
    AddPoint(c);
  } else if (isKind(*this, TShapeKind::Ellipse)) {
    AddPoint(c);
    AddPoint({c.x, c.y + h / 2.0f});
    AddPoint({c.x, c.y - h / 2.0f});
    AddPoint({c.x + w / 2.0f, c.y});
    AddPoint({c.x - w / 2.0f, c.y});
  } else if (isKind(*this, TShapeKind::Dot) || isKind(*this, TShapeKind::StitchHole)) {
    AddPoint(c);
  } else if (isKind(*this, TShapeKind::Arc)) {
    // Quarter points on the true circle of radius FWidth, not on the flattened outline.
    const TPointF u = UnitVector(c, s);
    const float quarter = FSweepAngle / 4.0f;
    AddPoint(s);
    for (float angle : {quarter, FSweepAngle / 2.0f, quarter * 3.0f}) AddPoint(c + RotateDirection(u, angle) * w);
    AddPoint(e);
    if (IncludeCenterForArc) AddPoint(c);
  } else if (isKind(*this, TShapeKind::Line)) {
    AddPoint(s);
    AddPoint((s * 3.0f + e) / 4.0f);
    AddPoint((s + e) / 2.0f);
    AddPoint((s + e * 3.0f) / 4.0f);
    AddPoint(e);
  } else if (isKind(*this, TShapeKind::Bezier)) {
    AddPoint(s);
    AddPoint(e);
    if (DoBezierQuaters) {
      // Arc-length quarter points are costly: served from the cache until the curve is rebuilt.
      if (!FControlPointsCache.empty()) return FControlPointsCache;
      const CubicBezierCurve curve{FStartPt, FBezierCp1, FBezierCp2, FEndPt};
      const double length = BezierArcLength(curve);
      for (double f : {0.25, 0.5, 0.75}) {
        double total = 0.0;
        TPointF pt;
        BezierPointAtLength(curve, total, pt, f * length);
        AddPoint(pt);
      }
      FControlPointsCache = result;
    }
  } else {
    const TRectF b = getBoundary(false);
    AddPoint({b.Left, b.Top});
    AddPoint({b.Right, b.Top});
    AddPoint({b.Right, b.Bottom});
    AddPoint({b.Left, b.Bottom});
  }
  return result;
}
