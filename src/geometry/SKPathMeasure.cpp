// Lengths, boxes, straight pieces and point queries of a shape's outline.
#include "geometry/SKPathMeasure.h"

#include "geometry/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Flatness of the copy every length and interval is measured on; interval indices that callers
// keep are only meaningful against this one flattening.
constexpr float IntervalFlatness = 0.25f;
// Distance within which a point counts as lying on the outline when measuring from it.
constexpr float OnPathThreshold = 0.1f;
// Starting value of the nearest-interval search.
constexpr float FarAway = 2147483648.0f;
// Samples of the nearest-parameter search on a Bézier: t = i / BezierSamples.
constexpr int BezierSamples = 10000;

// Flattens a copy, so the stored outline keeps its curves. Interval indices come from this one
// flatness: another value would cut curves into a different number of pieces, and indices kept by
// callers would point at other places.
TPathData flattenedCopy(const TPathData& data)
{
  TPathData copy = data;
  copy.Flatten(IntervalFlatness);
  return copy;
}

// Intervals borrow TRectF as a directed segment: Left/Top is where the piece starts, even when it
// runs left or up. Normalising such a rectangle would lose the direction.
TPointF startOf(const TRectF& r)
{
  return r.topLeft();
}
TPointF endOf(const TRectF& r)
{
  return r.bottomRight();
}
float lengthOf(const TRectF& r)
{
  return PointDistance(startOf(r), endOf(r));
}

// The measuring loops step by direction itself, so 0 would never advance and 2 would skip pieces.
void checkDirection(int direction)
{
  if (direction != 1 && direction != -1)
    throw std::invalid_argument("direction along an outline must be +1 or -1, not " + std::to_string(direction));
}

} // namespace

// Lists the points that count for the box and the mean. A move waits in `last` until something is
// drawn from it, so a move followed directly by another move drops out. Points can repeat: move A,
// line B, move C, line D gives A, B, B, C, D, and one cubic from A to B gives A, A, cp1, cp2, B.
TPointFArray outlinePointList(const TPathData& data)
{
  TPointFArray list;
  bool pending = true;
  TPointF last;
  for (const TPathPoint& p : data.points()) {
    switch (p.Kind) {
    case TPathPointKind::MoveTo:
      if (!pending) list.push_back(last);
      pending = true;
      last = p.Point;
      break;
    case TPathPointKind::LineTo:
    case TPathPointKind::CurveTo:
      if (pending) list.push_back(last);
      // A curve point lists the point before it, so a curve's start appears twice after a move
      // and its end is listed by whatever follows it (or at the end of the walk).
      list.push_back(p.Kind == TPathPointKind::CurveTo ? last : p.Point);
      pending = false;
      last = p.Point;
      break;
    case TPathPointKind::Close:
      break;
    }
  }
  // Lists the end of a final curve, which the walk itself has not added. After a final line the
  // last point is already there, and an outline of moves alone stays empty.
  if (!list.empty() && !samePointF(list.back(), last)) list.push_back(last);
  return list;
}

// One axis of the cubic in Bernstein form, computed in double and rounded once at the end.
// Coordinates 0, 0, 10, 10 at t = 0.5 give 0.375 * 10 + 0.125 * 10 = 5.
float CubicBezierCoord(float P0, float P1, float P2, float P3, float t)
{
  const double tt = t;
  const double b = 1.0 - tt;
  return float(b * b * b * P0 + 3.0 * b * b * tt * P1 + 3.0 * b * tt * tt * P2 + tt * tt * tt * P3);
}

// The height comes from the three side lengths alone, so it has no sign and both sides of p are
// tried. For a line (0,0)-(10,0) and p (3,4) the height is 4 and the candidates are (3,0) and
// (3,8), of which (3,0) is nearer the start. dir points from p to the foot. The outputs are filled
// even when the result is false, which means that the foot lies off the drawn line.
bool CalcFootOnLinePath(TPointF p, const TSK_Path& line, TPointF& dir, TPointF& foot, float& height)
{
  const TPointF start = line.FStartPt;
  const TPointF end = line.FEndPt;
  const TPointF u = UnitVector(start, end);
  const TPointF n = PerpendicularVector(u, false);
  height = TriangleHeightHeron(PointDistance(p, start), PointDistance(p, end), PointDistance(start, end));
  // One of the two candidates is the foot, the other p's mirror image; the foot is nearer the
  // line's start.
  const TPointF c1 = p + n * height;
  const TPointF c2 = p - n * height;
  if (PointDistance(start, c2) > PointDistance(start, c1)) {
    foot = c1;
    dir = n;
  } else {
    foot = c2;
    dir = -n;
  }
  int idx = 0;
  return line.isOnPath(foot, idx, OnPathThreshold);
}

// Only drawn pieces count: the jump a move makes between two parts of an outline adds nothing.
float TSK_Path::calcTotalLength() const
{
  float sum = 0.0f;
  for (const TRectF& r : getIntervals(false)) sum += lengthOf(r);
  return sum;
}

float TSK_Path::calcLengthBetween(int fromIndex, int toIndex, int direction) const
{
  checkDirection(direction);
  // An ellipse is exempt because the walk can reach toIndex by wrapping. With 8 pieces, going from
  // 6 to 1 in direction +1 adds pieces 6 and 7 here, then 0 and 1 in the second loop.
  if (((fromIndex < toIndex && direction < 0) || (toIndex < fromIndex && direction > 0)) &&
      !isKind(*this, TShapeKind::Ellipse))
    return std::numeric_limits<float>::quiet_NaN();

  const std::vector<TRectF> intervals = getIntervals(false);
  const int count = int(intervals.size());
  float sum = 0.0f;
  for (int i = fromIndex; i >= 0 && i < count; i += direction) {
    sum += lengthOf(intervals[size_t(i)]);
    if (i == toIndex) return sum;
  }
  // Ran off an end: a closed ellipse carries on from the other end.
  for (int i = direction > 0 ? 0 : count - 1; i >= 0 && i < count; i += direction) {
    sum += lengthOf(intervals[size_t(i)]);
    if (i == toIndex) break;
  }
  return sum;
}

// Here fromIndex counts points, not the pieces that calcLengthBetween counts: an outline of one
// move and three lines has points 0 to 3 but pieces 0 to 2. An empty outline has no valid index,
// so it throws for every value.
float TSK_Path::calcLengthFromAnIndex(int fromIndex, int direction) const
{
  checkDirection(direction);
  const TPathData flat = flattenedCopy(FData);
  if (fromIndex < 0 || fromIndex >= flat.Count())
    throw std::out_of_range("outline point index " + std::to_string(fromIndex) + " is outside 0.." +
                            std::to_string(flat.Count() - 1));
  float sum = 0.0f;
  // The test looks at the neighbour, not at i, so starting on the last point with +1, or on the
  // first with -1, gives 0.
  for (int i = fromIndex; i + direction >= 0 && i + direction < flat.Count(); i += direction)
    sum += PointDistance(flat.Points(i).Point, flat.Points(i + direction).Point);
  return sum;
}

// Adds the rest of the piece the point lies on, then the whole pieces beyond it. On a line
// (0,0)-(10,0) the point (3,0) gives 7 for +1 and 3 for -1. A result of 0 can also mean that the
// point is the end walked towards.
float TSK_Path::calcLengthFromAPoint(TPointF fromPt, int direction) const
{
  checkDirection(direction);
  int idx = 0;
  if (!isOnPath(fromPt, idx, OnPathThreshold)) return 0.0f;
  const std::vector<TRectF> intervals = getIntervals(false);
  // The index fits this list because isOnPath searches the same getIntervals(false) result.
  const TRectF& first = intervals[size_t(idx)];
  float sum = PointDistance(fromPt, direction > 0 ? endOf(first) : startOf(first));
  for (int i = idx + direction; i >= 0 && i < int(intervals.size()); i += direction)
    sum += lengthOf(intervals[size_t(i)]);
  return sum;
}

TPointF TSK_Path::calcCenter()
{
  const TPointF c = getBoundary(false).center();
  FData.Translate(-c.x, -c.y);
  return {0.0f, 0.0f};
}

// Kinds without a branch here, such as arcs, dots and holes, keep the centre their builder stored.
// A Bézier's centre is that of its box, control points included, so it need not lie on the curve.
TPointF TSK_Path::GetCenter()
{
  if (isKind(*this, TShapeKind::Line)) {
    storeFoundPoint(FCenter, (FStartPt + FEndPt) / 2.0f);
  } else if (isKind(*this, TShapeKind::Bezier)) {
    storeFoundPoint(FCenter, getBoundary(false).center());
  } else if (isKind(*this, TShapeKind::Other)) {
    getBoundary(true);
  }
  return FCenter;
}

TRectF TSK_Path::getBoundary(bool SetStartEndCenter)
{
  if (!FIsBoundaryCalculated) {
    const TPointFArray points = outlinePointList(FData);
    // Leaves before anything is cached or stored: with no outline points, SetStartEndCenter has no
    // effect and the box follows the end points as they change.
    if (points.empty()) return TRectF(FStartPt, FEndPt);

    TPointF lo = points.front();
    TPointF hi = points.front();
    double sumX = 0.0;
    double sumY = 0.0;
    for (const TPointF& p : points) {
      // The else is enough because lo and hi start from the same point: a value below lo cannot
      // also be above hi.
      if (p.x < lo.x)
        lo.x = p.x;
      else if (p.x > hi.x)
        hi.x = p.x;
      if (p.y < lo.y)
        lo.y = p.y;
      else if (p.y > hi.y)
        hi.y = p.y;
      // The mean weighs listed points, not the box: (0,0), (10,0), (10,10) has its box centre at
      // (5,5) but its mean at about (6.67, 3.33). A point listed twice counts twice.
      sumX += p.x;
      sumY += p.y;
    }
    FBoundaryCache = TRectF(lo, hi);
    // The mean is cached with the box, so a centre asked for later matches the cached box even
    // when the box was first computed without it.
    m_boundaryMean = TPointF(float(sumX / double(points.size())), float(sumY / double(points.size())));
    FIsBoundaryCalculated = true;
  }
  // Stands outside the caching branch so that a box cached by an earlier plain query still sets
  // the three points.
  if (SetStartEndCenter) {
    storeFoundPoint(FStartPt, FBoundaryCache.topLeft());
    storeFoundPoint(FEndPt, FBoundaryCache.bottomRight());
    storeFoundPoint(FCenter, m_boundaryMean);
  }
  return FBoundaryCache;
}

// Neither reads nor fills the cache, so it works on a const shape. Unlike getBoundary it counts
// every move, also one that nothing is drawn from. An empty outline gives a default rectangle.
TRectF TSK_Path::getMinMaxRect() const
{
  bool first = true;
  TRectF r;
  for (const TPathPoint& p : FData.points()) {
    if (p.Kind == TPathPointKind::Close) continue;
    // The first point seeds the box; starting from the default rectangle would stretch it to take
    // in that rectangle's corners.
    if (first) {
      r = TRectF(p.Point, p.Point);
      first = false;
      continue;
    }
    r.Left = std::min(r.Left, p.Point.x);
    r.Top = std::min(r.Top, p.Point.y);
    r.Right = std::max(r.Right, p.Point.x);
    r.Bottom = std::max(r.Bottom, p.Point.y);
  }
  return r;
}

// Pieces come in drawing order, and a move only sets where the next one starts: move (0,0), line
// (10,0), move (20,0), line (20,5) gives two pieces and none for the gap.
std::vector<TRectF> OutlineIntervals(const TPathData& data)
{
  const TPathData flat = flattenedCopy(data);
  std::vector<TRectF> intervals;
  intervals.reserve(size_t(flat.Count()));
  TPointF current;
  for (const TPathPoint& p : flat.points()) {
    if (p.Kind == TPathPointKind::MoveTo) {
      current = p.Point;
    } else if (p.Kind == TPathPointKind::LineTo) {
      intervals.emplace_back(current, p.Point);
      current = p.Point;
    }
  }
  return intervals;
}

std::vector<TRectF> TSK_Path::getIntervals(bool DoReverse) const
{
  std::vector<TRectF> intervals = OutlineIntervals(FData);
  // Both the order and the ends of each piece are turned round, so the list still reads as one
  // continuous walk, now from the outline's end.
  if (DoReverse) {
    std::vector<TRectF> reversed;
    reversed.reserve(intervals.size());
    for (auto it = intervals.rbegin(); it != intervals.rend(); ++it) reversed.emplace_back(endOf(*it), startOf(*it));
    return reversed;
  }
  return intervals;
}

// Saves the flattened copy that getIntervals makes. Curve points are passed over without moving
// `current`, so the outline must hold only moves and lines.
std::vector<TPathInterval> TSK_Path::getIntervalsFast(bool DoReverse) const
{
  std::vector<TPathInterval> intervals;
  TPointF current;
  for (const TPathPoint& p : FData.points()) {
    if (p.Kind == TPathPointKind::MoveTo) {
      current = p.Point;
    } else if (p.Kind == TPathPointKind::LineTo) {
      intervals.push_back({current, p.Point});
      current = p.Point;
    }
  }
  if (DoReverse) {
    std::reverse(intervals.begin(), intervals.end());
    for (TPathInterval& i : intervals) std::swap(i.St, i.Ed);
  }
  return intervals;
}

// Points equal to the start are skipped, so the pair gives a usable starting direction; on a curve
// the second is normally its first control point. When no differing point follows, pt2 stays
// (0,0).
void TSK_Path::getFirstTwoPoints(TPointF& pt1, TPointF& pt2) const
{
  pt1 = {};
  pt2 = {};
  bool armed = false;
  for (const TPathPoint& p : FData.points()) {
    if (p.Kind == TPathPointKind::MoveTo) {
      pt1 = p.Point;
      armed = true;
    } else if (armed && !samePointF(p.Point, pt1)) {
      pt2 = p.Point;
      return;
    }
  }
}

// Searches backwards for the nearest point that differs from the last, so pt1 to pt2 runs in
// drawing direction. If all points coincide, pt1 stays (0,0).
void TSK_Path::getLastTwoPoints(TPointF& pt1, TPointF& pt2) const
{
  pt1 = {};
  pt2 = {};
  const auto& points = FData.points();
  if (points.empty()) return;
  pt2 = points.back().Point;
  for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
    if (!samePointF(it->Point, pt2)) {
      pt1 = it->Point;
      return;
    }
  }
}

bool TSK_Path::getLineParams(float&, float&, float&) const
{
  return false;
}

// Works from the stored line parameters and flags, not from the outline. SetStartPt and SetEndPt
// do not refresh them, so calcLineParam has to run after the ends change.
bool TSK_Path::calcCrossPointWith(const TSK_Path& line2, float& x, float& y) const
{
  const float a = FLine_param_a;
  const float b = FLine_param_b;
  const float a2 = line2.FLine_param_a;
  const float b2 = line2.FLine_param_b;
  if ((FIsHorizontalLine && line2.FIsHorizontalLine) || (FIsVerticalLine && line2.FIsVerticalLine)) return false;
  // Slopes whose difference rounds to 0.00 count as parallel, which also keeps a - a2 below from
  // being zero.
  if (RoundTo2Decimals(a2 - a) == 0.0f) return false;

  float cx = 0.0f;
  float cy = 0.0f;
  // A vertical line has no usable y = a·x + b, so its x is taken from its start point. Two sloped
  // lines y = x and y = -x + 4 reach the last branch: cx = (4 - 0) / (1 + 1) = 2 and cy = 2.
  if (line2.FIsHorizontalLine) {
    cy = b2;
    cx = FIsVerticalLine ? FStartPt.x : (cy - b) / a;
  } else if (line2.FIsVerticalLine) {
    cx = line2.FStartPt.x;
    cy = a * cx + b;
  } else if (FIsHorizontalLine) {
    cy = b;
    cx = (cy - b2) / a2;
  } else if (FIsVerticalLine) {
    cx = FStartPt.x;
    cy = a2 * cx + b2;
  } else {
    cx = (b2 - b) / (a - a2);
    cy = a * cx + b;
  }
  x = cx;
  y = cy;
  return true;
}

bool TSK_Path::calcCrossPointWith(const TSK_Path& line2, TPointF& pt) const
{
  // Seeded from pt so that parallel lines write back the values it already had.
  float x = pt.x;
  float y = pt.y;
  const bool crossed = calcCrossPointWith(line2, x, y);
  pt = {x, y};
  return crossed;
}

// Evaluates the stored end and control points, not the outline, in steps of 0.0001. Of equally
// near samples the smallest t wins.
float TSK_Path::findNearestBezierT(TPointF pt, TPointF& ActualPt) const
{
  auto pointAt = [this](float t) {
    return TPointF(CubicBezierCoord(FStartPt.x, FBezierCp1.x, FBezierCp2.x, FEndPt.x, t),
                   CubicBezierCoord(FStartPt.y, FBezierCp1.y, FBezierCp2.y, FEndPt.y, t));
  };
  float bestT = 0.0f;
  float bestDist = 0.0f;
  for (int i = 0; i <= BezierSamples; ++i) {
    const float t = float(double(i) / BezierSamples);
    const TPointF q = pointAt(t);
    const float d = PointDistance(q, pt);
    if (i == 0 || d < bestDist) {
      bestT = t;
      bestDist = d;
      ActualPt = q;
    }
  }
  return bestT;
}

bool TSK_Path::inRange(TPointF rsp, TPointF rep, bool AllowPartial)
{
  const TRectF area = TRectF(rsp, rep).normalized();
  const TRectF b = getBoundary(false);
  if (!AllowPartial)
    return b.Left >= area.Left && b.Right <= area.Right && b.Top >= area.Top && b.Bottom <= area.Bottom;
  // A hole is caught only when a corner of its box lies in the area. An area (0.5,0.5)-(1,1)
  // within a hole's box (0,0)-(2,2) misses it, while another shape with that box would be caught
  // by the overlap test below.
  if (isKind(*this, TShapeKind::StitchHole)) {
    for (const TPointF& corner : {b.topLeft(), b.bottomRight(), TPointF(b.Left, b.Bottom), TPointF(b.Right, b.Top)})
      if (area.contains(corner)) return true;
    return false;
  }
  return b.Left <= area.Right && area.Left <= b.Right && b.Top <= area.Bottom && area.Top <= b.Bottom;
}

// Picks the nearest piece within Threshold, not the first. At a joint of two pieces the distances
// tie and the earlier piece is kept. intervalIdx is left untouched when nothing is found.
bool TSK_Path::isOnPath(TPointF rp, int& intervalIdx, float Threshold) const
{
  const std::vector<TRectF> intervals = getIntervals(false);
  float best = FarAway;
  int found = -1;
  for (size_t i = 0; i < intervals.size(); ++i) {
    const float len = lengthOf(intervals[i]);
    // A piece without length would divide by zero below. It is skipped but still counted, so the
    // index stays in step with getIntervals(false).
    if (len == 0.0f) continue;
    float cross = 0.0f;
    if (!IsPointNearSegment(startOf(intervals[i]), endOf(intervals[i]), rp, cross, Threshold)) continue;
    const float dist = std::fabs(cross) / len;
    if (dist < best) {
      best = dist;
      found = int(i);
    }
  }
  if (found < 0) return false;
  intervalIdx = found;
  return true;
}

// Tests the box spanned by the two stored end points, in whatever order they lie. The bulge of an
// arc or a curve beyond its ends is not covered.
bool TSK_Path::isInRect(TPointF rp) const
{
  const TRectF box = TRectF(FStartPt, FEndPt).normalized();
  return box.contains(rp);
}

// Inside means inside the bounding box: a point near a corner of a circle's box counts although it
// is off the circle.
bool TSK_Path::isAPointInsideShape(TPointF pt)
{
  return getBoundary(false).contains(pt);
}

// Compares geometry only; colour, layer, identities and thread play no part. The type text is
// compared too, since two Unknown shapes share one kind but may have been read with different
// texts.
bool TSK_Path::isIdentical(const TSK_Path& p) const
{
  if (FShapeType != p.FShapeType || TypeText() != p.TypeText()) return false;
  auto sameEnds = [&] {
    return (IsSamePoint(FStartPt, p.FStartPt, 0) && IsSamePoint(FEndPt, p.FEndPt, 0)) ||
           (IsSamePoint(FEndPt, p.FStartPt, 0) && IsSamePoint(FStartPt, p.FEndPt, 0));
  };
  // For DOT, ELLIPSE and ARC the centre is the stored FCenter (GetCenter leaves it as it is).
  if (isKind(*this, TShapeKind::Line)) return sameEnds();
  if (isKind(*this, TShapeKind::Dot)) return samePointF(p.FCenter, FCenter);
  if (isKind(*this, TShapeKind::Ellipse))
    return samePointF(p.FCenter, FCenter) && FWidth == p.FWidth && FHeight == p.FHeight && FRotation == p.FRotation;
  // A hole is known by its place alone: createStichPath stores the hole's centre in FStartPt.
  if (isKind(*this, TShapeKind::StitchHole)) return samePointF(FStartPt, p.FStartPt);
  if (isKind(*this, TShapeKind::Arc)) {
    // Far below the spacing of floats at ordinary radii (about 1e-7 near 1), so in practice the
    // radii must be equal.
    constexpr double RadiusTolerance = 1e-16;
    return sameEnds() && IsSamePoint(FCenter, p.FCenter, 0) &&
           std::fabs(double(FWidth) - double(p.FWidth)) <= RadiusTolerance &&
           std::fabs(double(FHeight) - double(p.FHeight)) <= RadiusTolerance;
  }
  if (isKind(*this, TShapeKind::Bezier))
    return sameEnds() && samePointF(FBezierCp1, p.FBezierCp1) && samePointF(FBezierCp2, p.FBezierCp2);
  if (isKind(*this, TShapeKind::Text) || isKind(*this, TShapeKind::Other)) return FData.Data() == p.FData.Data();
  return false;
}
