/*
 * Works out where dragged ends and handles land, leaving the shape itself unchanged. DraggedEndsOf
 * starts from the stored ends and lets each matching edge overwrite them in turn. For an arc it
 * hands the moved end to DraggedArcSweep, which puts it on the circle and returns the signed
 * sweep. Canvas positions are derived again after such a correction, so they agree with the
 * millimetre ones.
 */
#include "canvas/ShapeDragging.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <cmath>

namespace skivora {
namespace {

// Unit vector from a to b; (0, 0) when they coincide.
TPointF unit(TPointF a, TPointF b)
{
  return UnitVector(a, b);
}

float distance(TPointF a, TPointF b)
{
  return float((a - b).length());
}

} // namespace

float SnapDraggedArcAngle(float degrees, bool noSnap)
{
  if (noSnap) return degrees;
  // Halves go to the even neighbour (the default rounding mode).
  const float five = 5.0f * float(std::nearbyint(double(degrees) / 5.0));
  // Fives go first because their pull is wider: 44.2 becomes 45, 43.95 is too far from 45 and
  // becomes 44, and 43.5 stays as it is.
  if (std::fabs(degrees - five) < kArcSweepSnapToFive) return five;
  const float whole = float(std::nearbyint(double(degrees)));
  if (std::fabs(degrees - whole) < kArcSweepSnapToWhole) return whole;
  return degrees;
}

float DraggedArcSweep(const TSK_Path& arc, TPointF P, TPointF& Q, bool reversed, bool ctrlHeld)
{
  const TPointF c = arc.FCenter;
  // The angle carries no sign, so P is turned both ways and the result nearer the pointer decides
  // it; a tie keeps the positive turn. Turning P also gives Q the radius of P.
  float a = SnapDraggedArcAngle(AngleBetweenVectors(P - c, Q - c), ctrlHeld);
  const TPointF q1 = RotatePointAround(P, c, a);
  const TPointF q2 = RotatePointAround(P, c, -a);
  if (distance(Q, q2) < distance(Q, q1)) {
    a = -a;
    Q = q2;
  } else {
    Q = q1;
  }
  // Up to here the angle runs from P to Q; with P as the arc's end, start to end is the opposite
  // turn.
  if (reversed) a = -a;
  // Reaches the same end the other way round: for a stored sweep of 90, -30 becomes 330.
  if (arc.FSweepAngle > 0.0f && a < 0.0f)
    a += 360.0f;
  else if (arc.FSweepAngle < 0.0f && a > 0.0f)
    a -= 360.0f;
  return a;
}

DraggedEnds StoredEnds(const TSK_Path& shape, const ViewTransform& view)
{
  DraggedEnds g;
  g.startMm = shape.FStartPt;
  g.endMm = shape.FEndPt;
  g.sweep = shape.FSweepAngle;
  g.startPx = view.worldToScreen(g.startMm);
  g.endPx = view.worldToScreen(g.endMm);
  return g;
}

DraggedEnds DraggedEndsOf(const TSK_Path& shape, const std::vector<TEdgeDraggingInfo>& edges, TPointF m,
                          TPointF pointerPx, const ViewTransform& view, ModifierKeys keys)
{
  DraggedEnds g = StoredEnds(shape, view);
  if (shape.FGroupID != 0) return g;
  const bool line = isKind(shape, TShapeKind::Line);
  const bool arc = isKind(shape, TShapeKind::Arc);
  for (const TEdgeDraggingInfo& edge : edges) {
    if (edge.FSKPath != &shape) continue;
    if (edge.FDraggingStartPt) {
      g.startMm = m;
      g.startPx = pointerPx;
      if (line && keys.shift) {
        // The pointer sets only the length: with the end at (0, 0), the start at (10, 0) and m at
        // (3, 4), the start lands at (5, 0). A distance is never negative, so the line cannot flip
        // over its fixed end.
        g.startMm = g.endMm + unit(shape.FEndPt, shape.FStartPt) * distance(m, g.endMm);
        g.startPx = view.worldToScreen(g.startMm);
      } else if (arc) {
        g.sweep = DraggedArcSweep(shape, g.endMm, g.startMm, true, keys.ctrl);
        g.startPx = view.worldToScreen(g.startMm);
      }
    }
    if (edge.FDraggingEndPt) {
      // A short line grabbed at both ends: the end follows the pointer, the start stays.
      g.startMm = shape.FStartPt;
      g.startPx = view.worldToScreen(g.startMm);
      g.endMm = m;
      if (line && keys.shift) {
        g.endMm = g.startMm + unit(shape.FStartPt, shape.FEndPt) * distance(m, g.startMm);
      } else if (arc) {
        g.sweep = DraggedArcSweep(shape, g.startMm, g.endMm, false, keys.ctrl);
      }
      g.endPx = view.worldToScreen(g.endMm);
    }
  }
  return g;
}

TPointF ConstrainHandleDirection(const TBezierEditingInfo& info, TPointF q)
{
  if (!info.p) return q;
  const TPointF A = info.IsCP1 ? info.p->FStartPt : info.p->FEndPt;
  const TPointF H = info.IsCP1 ? info.p->FBezierCp1 : info.p->FBezierCp2;
  const TPointF v = H - A;
  const double len = v.length();
  // Too short a handle has no usable direction, and dividing by its length would blow up.
  if (len <= 1e-6) return q;
  const TPointF u = v / float(len);
  // Signed, so the handle may cross its anchor: A (0, 0), H (2, 0) and q (-3, 4) give -3 and the
  // point (-3, 0).
  const float along = (q.x - A.x) * u.x + (q.y - A.y) * u.y;
  return A + u * along;
}

} // namespace skivora
