/*
 * Measures line directions and rebuilds lines, curves and arcs whose ends move. The editing
 * functions work out new points first and then hand them to the shape's own draw methods;
 * MoveShapeEnd passes arcs on to MoveArcEnd, which has to find a new centre.
 */
#include "geometry/ShapeEndEdits.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <cmath>

float LineAngleDeg(const TSK_Path& shape)
{
  const double dy = double(shape.FEndPt.y) - shape.FStartPt.y;
  const double dx = double(shape.FEndPt.x) - shape.FStartPt.x;
  double a = std::atan2(dy, dx) * 180.0 / M_PI;
  // atan2 can give exactly -180 when dy is a negative zero; it becomes 180 to stay in the
  // half-open range.
  if (a <= -180.0) a += 360.0;
  return float(a);
}

float FoldAngleToHalfTurn(float degrees)
{
  if (!std::isfinite(degrees)) return 0.0f;
  // fmod leaves a value between -180 and 180, so one half turn is enough: 135 becomes -45, and -90
  // becomes 90.
  double a = std::fmod(double(degrees), 180.0);
  if (a > 90.0) a -= 180.0;
  if (a <= -90.0) a += 180.0;
  return float(a);
}

bool SnapLineToAxis(TSK_Path& line, LineAxis axis, float toleranceDeg, bool moveEnd)
{
  if (!isKind(line, TShapeKind::Line)) return false;
  const float angle = LineAngleDeg(line);
  bool horizontal = axis == LineAxis::Horizontal;
  if (axis == LineAxis::Automatic) {
    const float tolerance = toleranceDeg < 0.0f ? 0.5f : toleranceDeg;
    if (FoldAngleTo45(angle) > tolerance) return false;
    horizontal = std::fabs(FoldAngleToHalfTurn(angle)) <= 45.0f;
  }
  TPointF st = line.FStartPt;
  TPointF ep = line.FEndPt;
  if (horizontal) {
    (moveEnd ? ep.y : st.y) = moveEnd ? st.y : ep.y;
  } else {
    (moveEnd ? ep.x : st.x) = moveEnd ? st.x : ep.x;
  }
  if (st == line.FStartPt && ep == line.FEndPt) return false;
  line.drawLinePath(st, ep);
  return true;
}

bool MoveShapeEnd(TSK_Path& shape, bool atStart, TPointF p)
{
  switch (shape.Kind()) {
  case TShapeKind::Line:
    shape.drawLinePath(atStart ? p : shape.FStartPt, atStart ? shape.FEndPt : p);
    return true;
  case TShapeKind::Bezier:
    // The control point shifts by the same offset as its end, which keeps the tangent there.
    if (atStart) {
      shape.drawBezierPath(p, shape.FBezierCp1 + (p - shape.FStartPt), shape.FBezierCp2, shape.FEndPt);
    } else {
      shape.drawBezierPath(shape.FStartPt, shape.FBezierCp1, shape.FBezierCp2 + (p - shape.FEndPt), p);
    }
    return true;
  case TShapeKind::Arc:
    return MoveArcEnd(shape, atStart ? p : shape.FStartPt, atStart ? shape.FEndPt : p);
  default:
    return false;
  }
}

bool MoveArcEnd(TSK_Path& arc, TPointF newStart, TPointF newEnd)
{
  const double r = (double(arc.FWidth) + arc.FHeight) / 2.0;
  const double dx = double(newEnd.x) - newStart.x;
  const double dy = double(newEnd.y) - newStart.y;
  const double chord = std::hypot(dx, dy);
  const double h = chord / 2.0;
  // Written as a negation so that a NaN radius is refused too.
  if (!(r > 0.0) || h >= r || chord == 0.0) return false;
  // Distance from the chord's middle to the centre: radius 5 with ends 6 apart gives h = 3 and k =
  // 4.
  const double k = std::sqrt(r * r - h * h);
  const double mx = (double(newStart.x) + newEnd.x) / 2.0;
  const double my = (double(newStart.y) + newEnd.y) / 2.0;
  const double nx = -dy / chord;
  const double ny = dx / chord;
  const TPointF c1{float(mx + nx * k), float(my + ny * k)};
  const TPointF c2{float(mx - nx * k), float(my - ny * k)};
  // The two possible centres lie on either side of the chord; the one nearer the old centre keeps
  // the arc from flipping over.
  const TPointF centre = PointDistance(c2, arc.FCenter) < PointDistance(c1, arc.FCenter) ? c2 : c1;
  const float oldSweep = arc.FSweepAngle;
  const float sweep =
      CalcAngleBetween(centre, newStart, newEnd, std::fabs(oldSweep) > 180.0f, oldSweep < 0.0f ? -1.0f : 1.0f);
  arc.drawArcPath(centre, {float(r), float(r)}, newStart, newEnd, sweep);
  return true;
}
