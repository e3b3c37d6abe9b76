/*
 * Turns a pointer position into the point a drawing tool uses, from the typed sizes and angles
 * alone and without keeping state. The rectangle and ellipse functions replace pointer coordinates
 * with typed lengths. For a line, GetLineToolVector() first gets a direction from
 * GetRelativeLineDirection(), then applies the length; the relative mode needs the handles found
 * at the start point, and without a LINE among them the direction is simply towards the pointer.
 */
#include "canvas/DrawingToolSizes.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

bool isLine(const TSK_Path* shape)
{
  return shape && isKind(*shape, TShapeKind::Line);
}

// The unit vector from S to the end of the intersection's LINE shapes most nearly in the drawn
// direction.
TPointF intersectionBase(const TIntersection& crossing, TPointF S, TPointF drawn)
{
  TPointF best;
  // Below the range of a cosine, so the first end compared is taken.
  float bestCos = -2.0f;
  for (const TSK_Path* shape : {crossing.FPath1, crossing.FPath2}) {
    if (!isLine(shape)) continue;
    for (const TPointF& end : {shape->FStartPt, shape->FEndPt}) {
      const TPointF u = UnitVector(S, end);
      const float cosine = CosAngleBetween(u, drawn);
      if (cosine > bestCos) {
        bestCos = cosine;
        best = u;
      }
    }
  }
  return best;
}

} // namespace

// Near zero the fixed floor takes over from the relative tolerance. 1000 and 1000.05 are equal
// (tolerance 0.1); 0.5 and 0.5002 are not (tolerance 0.0001).
bool sameSingle(float a, float b)
{
  const float tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4f, 1e-4f);
  return std::fabs(a - b) <= tolerance;
}

TPointF ConstrainDragPoint(TPointF A, TPointF B, bool lineToolPressed)
{
  const float dx = std::fabs(B.x - A.x);
  const float dy = std::fabs(B.y - A.y);
  if (lineToolPressed) return dy <= dx ? TPointF(B.x, A.y) : TPointF(A.x, B.y);
  // The larger offset is used on both axes, so from (0, 0) the point (5, -3) becomes (5, -5). An
  // offset of exactly zero counts as negative.
  const float m = dx > dy ? dx : dy;
  const float sx = B.x > A.x ? 1.0f : -1.0f;
  const float sy = B.y > A.y ? 1.0f : -1.0f;
  return {A.x + sx * m, A.y + sy * m};
}

TPointF GetRectToolSize(TPointF firstPoint, TPointF pointer, const DrawingToolOptions& options)
{
  TPointF corner = pointer;
  // Typed sizes are added to the first point, so that side extends towards larger coordinates
  // wherever the pointer is.
  if (options.rectWidthOn) corner.x = firstPoint.x + options.rectWidth;
  if (options.rectHeightOn) corner.y = firstPoint.y + options.rectHeight;
  return corner;
}

TPointF GetEllipseToolSize(TPointF centre, TPointF pointer, const DrawingToolOptions& options)
{
  // The typed height counts only together with the diameter. A diameter of 10 alone gives a
  // circle, its corner at centre + (5, 5).
  if (!options.ellipseXOn) return pointer;
  const float height = options.ellipseYOn ? options.ellipseY : options.ellipseX;
  return centre + TPointF(options.ellipseX / 2.0f, height / 2.0f);
}

RelativeLineDirection GetRelativeLineDirection(TPointF S, TPointF E, const std::vector<TEdgeDraggingInfo>& atStart,
                                               bool relative, float angle)
{
  std::vector<const TEdgeDraggingInfo*> lines;
  for (const TEdgeDraggingInfo& c : atStart) {
    const bool line =
        c.FIntersection ? isLine(c.FIntersection->FPath1) || isLine(c.FIntersection->FPath2) : isLine(c.FSKPath);
    if (line) lines.push_back(&c);
  }
  RelativeLineDirection result;
  // The result's relative flag stays false here even if the relative mode was asked for.
  if (!relative || lines.empty()) {
    result.direction = UnitVector(S, E);
    return result;
  }
  const TPointF drawn = UnitVector(S, E);
  float bestDistance = 0.0f;
  bool found = false;
  for (const TEdgeDraggingInfo* c : lines) {
    TPointF base;
    if (c->FIntersection)
      base = intersectionBase(*c->FIntersection, S, drawn);
    else if (c->FDraggingStartPt)
      base = UnitVector(c->FSKPath->FStartPt, c->FSKPath->FEndPt);
    else
      base = UnitVector(c->FSKPath->FEndPt, c->FSKPath->FStartPt);
    const TPointF plus = RotateDirection(base, angle);
    const TPointF minus = RotateDirection(base, -angle);
    // Both turns are compared by the distance of their unit-vector tips from E. With S (0, 0), a
    // base along +x, 45° and E (10, 1), the turn to (0.71, 0.71) wins over (0.71, -0.71). Ties
    // keep +angle and the earlier line.
    const float dPlus = PointDistance(S + plus, E);
    const float dMinus = PointDistance(S + minus, E);
    const bool useMinus = dMinus < dPlus;
    const float distance = useMinus ? dMinus : dPlus;
    if (!found || distance < bestDistance) {
      found = true;
      bestDistance = distance;
      result.direction = useMinus ? minus : plus;
      result.baseDirection = base;
      result.angle = useMinus ? -angle : angle;
    }
  }
  result.relative = true;
  return result;
}

bool LineToolUsesRelativeAngle(const DrawingToolOptions& options)
{
  return options.lineAngleMode == LineAngleMode::Relative && options.lineAngle != 0.0f;
}

LineToolVector GetLineToolVector(TPointF start, TPointF pointer, const DrawingToolOptions& options,
                                 const std::vector<TEdgeDraggingInfo>& atStart)
{
  LineToolVector result;
  result.direction =
      GetRelativeLineDirection(start, pointer, atStart, LineToolUsesRelativeAngle(options), options.lineAngle);
  // A pointer at (3, 4) from (0, 0) with a typed 10 ends at (6, 8) if no relative turn applies.
  const float length = options.lineLengthOn ? options.lineLength : PointDistance(start, pointer);
  result.end = start + result.direction.direction * length;
  return result;
}

float GetTextRadius(float radius, bool counterClockwise)
{
  return counterClockwise ? -radius : radius;
}

} // namespace skivora
