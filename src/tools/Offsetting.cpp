/*
 * Makes parallel copies of shapes at a distance d, on the side where the point m lies.
 * OffsetSelection treats two or more connected lines, curves and arcs as one chain and falls back
 * to offsetting each shape by itself. For a chain, chainSide picks one side for the whole run,
 * offsetPiece moves each piece, and connectPieces then closes the gaps or cuts the overlaps
 * between neighbours. Nothing reaches the document until CommitOffset, which adds the results, or
 * mandalas made from them, and afterwards lets curve ends snap onto nearby line ends.
 */
#include "tools/Offsetting.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/MandalaState.h"
#include "document/StitchState.h"
#include "document/UndoHistory.h"
#include "geometry/BezierOffset.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"
#include "tools/ChainPricking.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"
#include "tools/ShapeCutting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace skivora {
namespace {

// Pieces and vectors shorter than this (mm) have no direction.
constexpr double kDegenerate = 1e-9;
// A joint's tangent crossing may lie this many offset distances from the ends.
constexpr float kJointReachFactor = 10.0f;
// Joints involving a curve: directions this far from parallel and ends this far apart (mm) get a
// mitre or a cut instead of a simple meeting point.
constexpr float kCurveJointDet = 0.05f;
// Below this gap the two ends all but meet, and moving them to one point takes the place of a
// connector.
constexpr float kCurveJointGap = 0.05f;
// Tangent lines this far from parallel meet at their crossing.
constexpr float kTangentCrossingDet = 0.001f;
// Connector lines shorter than this (mm) are not made.
constexpr float kShortestConnector = 0.0001f;
// Samples per piece for the search of crossing pieces (steps; one more point).
constexpr int kCrossingSteps = 40;
// A curve end this near (mm) a line end lands on it after a commit.
constexpr float kEndSnapReach = 0.1f;

double toRadians(double degrees)
{
  return degrees * std::numbers::pi / 180.0;
}

double toDegrees(double radians)
{
  return radians * 180.0 / std::numbers::pi;
}

// The caller owns the shape and it is in no document yet. CommitOffset assigns the id on adding,
// so merely working out an offset takes no number from the document.
std::unique_ptr<TSK_Path> newShape(const ShapePen& pen)
{
  return std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, 0);
}

// The fallback lets the caller decide what a vector without length means: (1, 0) where some
// direction is needed, (0, 0) where no shift should result.
TPointF unitOr(TPointF v, TPointF fallback)
{
  const double len = std::hypot(double(v.x), double(v.y));
  if (len <= kDegenerate) return fallback;
  return {float(v.x / len), float(v.y / len)};
}

CubicBezierCurve curveOf(const TSK_Path& s)
{
  return {s.FStartPt, s.FBezierCp1, s.FBezierCp2, s.FEndPt};
}

// The sum of the distances from m to the curve's two ends.
float endsDistance(const CubicBezierCurve& c, TPointF m)
{
  return PointDistance(m, c.P0) + PointDistance(m, c.P3);
}

// The tolerance grows with the smaller value but never falls below 0.0001: 200 and 200.01 count as
// equal (tolerance 0.02), while near 0.5 a difference of 0.01 does not.
bool sameValue(float a, float b)
{
  const float tolerance = std::max(0.0001f, 0.0001f * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= tolerance;
}

// ---- routines of the chain offset ----

float angleDeg(TPointF centre, TPointF p)
{
  return float(toDegrees(std::atan2(double(p.y) - centre.y, double(p.x) - centre.x)));
}

// Brings a difference of two angles into -180 to 180, the shorter way round: 350 becomes -10.
// Without it an arc end crossing the ±180 seam would change the sweep by almost a full turn.
float foldHalfTurn(float degrees)
{
  while (degrees > 180.0f) degrees -= 360.0f;
  while (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

// Centre, radius and the other end stay; the sweep gives up what the start moves forward. With the
// start at 10, the end at 90 and p at 20 degrees, delta is 10 and the sweep goes from 80 to 70. p
// has to lie on the circle and less than half a turn from the old start.
void setArcStartToPoint(TSK_Path& arc, TPointF p)
{
  const float delta = foldHalfTurn(angleDeg(arc.FCenter, p) - angleDeg(arc.FCenter, arc.FStartPt));
  arc.drawArcPath(arc.FCenter, {arc.FWidth, arc.FHeight}, p, arc.FEndPt, arc.FSweepAngle - delta);
}

// Mirror case of the start: moving the end forward lengthens the sweep, so delta is added. An arc
// from 0 to 90 degrees whose end goes to 100 gets a sweep of 100.
void setArcEndToPoint(TSK_Path& arc, TPointF p)
{
  const float delta = foldHalfTurn(angleDeg(arc.FCenter, p) - angleDeg(arc.FCenter, arc.FEndPt));
  arc.drawArcPath(arc.FCenter, {arc.FWidth, arc.FHeight}, arc.FStartPt, p, arc.FSweepAngle + delta);
}

TPointF arcTangent(const TSK_Path& arc, TPointF at)
{
  const TPointF r = at - arc.FCenter;
  const double len = std::hypot(double(r.x), double(r.y));
  if (len < kDegenerate) return {1.0f, 0.0f};
  const TPointF t = arc.FSweepAngle >= 0.0f ? TPointF{r.y, -r.x} : TPointF{-r.y, r.x};
  return unitOr(t, {1.0f, 0.0f});
}

// The unit direction of travel at the piece's end and at its start.
TPointF endDirection(const TSK_Path& piece)
{
  // The handle gives the tangent at a curve's end. A handle lying on that end has no direction,
  // and (1, 0) stands in.
  if (isKind(piece, TShapeKind::Bezier)) return unitOr(piece.FEndPt - piece.FBezierCp2, {1.0f, 0.0f});
  if (isKind(piece, TShapeKind::Line)) return unitOr(piece.FEndPt - piece.FStartPt, {1.0f, 0.0f});
  return arcTangent(piece, piece.FEndPt);
}

TPointF startDirection(const TSK_Path& piece)
{
  if (isKind(piece, TShapeKind::Bezier)) return unitOr(piece.FBezierCp1 - piece.FStartPt, {1.0f, 0.0f});
  if (isKind(piece, TShapeKind::Line)) return unitOr(piece.FEndPt - piece.FStartPt, {1.0f, 0.0f});
  return arcTangent(piece, piece.FStartPt);
}

// Gives 41 points from start to end, both included. An arc is sampled as a circle with FWidth as
// its radius, whereas on an ellipse the same field holds the full width. A positive sweep runs
// towards growing angles.
std::vector<TPointF> samplePiecePoints(const TSK_Path& piece)
{
  std::vector<TPointF> points;
  points.reserve(kCrossingSteps + 1);
  const bool bezier = isKind(piece, TShapeKind::Bezier);
  const bool arc = isKind(piece, TShapeKind::Arc);
  const double a0 = arc ? toRadians(angleDeg(piece.FCenter, piece.FStartPt)) : 0.0;
  for (int i = 0; i <= kCrossingSteps; ++i) {
    const double t = double(i) / kCrossingSteps;
    if (bezier) {
      points.push_back(BezierPoint(curveOf(piece), float(t)));
    } else if (arc) {
      const double a = a0 + toRadians(piece.FSweepAngle) * t;
      points.push_back(
          {float(piece.FCenter.x + piece.FWidth * std::cos(a)), float(piece.FCenter.y + piece.FWidth * std::sin(a))});
    } else {
      points.push_back({float(piece.FStartPt.x + (double(piece.FEndPt.x) - piece.FStartPt.x) * t),
                        float(piece.FStartPt.y + (double(piece.FEndPt.y) - piece.FStartPt.y) * t)});
    }
  }
  return points;
}

// Solves for the fractions t along a and u along b, and accepts a crossing only when both lie in 0
// to 1, ends included. For (0, 0)–(4, 0) and (1, -1)–(1, 1), cross is 8, t is 0.25 and u is 0.5,
// so the result is (1, 0). Parallel segments, overlapping ones too, give nothing.
std::optional<TPointF> segmentCrossing(TPointF a0, TPointF a1, TPointF b0, TPointF b1)
{
  const double rx = double(a1.x) - a0.x, ry = double(a1.y) - a0.y;
  const double sx = double(b1.x) - b0.x, sy = double(b1.y) - b0.y;
  const double cross = rx * sy - ry * sx;
  if (std::fabs(cross) < 1e-12) return std::nullopt;
  const double qx = double(b0.x) - a0.x, qy = double(b0.y) - a0.y;
  const double t = (qx * sy - qy * sx) / cross;
  const double u = (qx * ry - qy * rx) / cross;
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return std::nullopt;
  return TPointF{float(a0.x + t * rx), float(a0.y + t * ry)};
}

// Where the sampled outlines of a and b cross, nearest a's end and b's start together.
std::optional<TPointF> findPiecesCrossing(const TSK_Path& a, const TSK_Path& b)
{
  const std::vector<TPointF> pa = samplePiecePoints(a);
  const std::vector<TPointF> pb = samplePiecePoints(b);
  std::optional<TPointF> best;
  float bestScore = std::numeric_limits<float>::max();
  // Tries 40 by 40 segment pairs. Pieces may cross more than once, and the score prefers the
  // crossing by the joint, so the trim that follows takes off as little as possible.
  for (size_t i = 1; i < pa.size(); ++i)
    for (size_t j = 1; j < pb.size(); ++j) {
      const std::optional<TPointF> x = segmentCrossing(pa[i - 1], pa[i], pb[j - 1], pb[j]);
      if (!x) continue;
      const float score = PointDistance(*x, a.FEndPt) + PointDistance(*x, b.FStartPt);
      if (score < bestScore) {
        bestScore = score;
        best = x;
      }
    }
  return best;
}

// The parameter of the curve point nearest p: the nearest of a coarse sampling, narrowed down
// around it. The preview runs this at every joint on every paint, so it must not sample densely.
double nearestBezierParameter(const CubicBezierCurve& curve, TPointF p)
{
  constexpr int kCoarseSteps = 64;
  const auto distance = [&](double t) { return PointDistance(BezierPoint(curve, float(t)), p); };
  int best = 0;
  float bestDistance = distance(0.0);
  for (int i = 1; i <= kCoarseSteps; ++i) {
    const float d = distance(double(i) / kCoarseSteps);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // One coarse step on either side of the best sample brackets the minimum, clamped to the curve.
  // The bracket is at most 2/64 wide and loses a third per step, so it falls below 1e-7 after
  // about 32 steps, within the limit of 40.
  double lo = std::max(0.0, double(best - 1) / kCoarseSteps);
  double hi = std::min(1.0, double(best + 1) / kCoarseSteps);
  for (int step = 0; step < 40 && hi - lo > 1e-7; ++step) {
    const double a = lo + (hi - lo) / 3.0;
    const double b = hi - (hi - lo) / 3.0;
    if (distance(a) < distance(b))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2.0;
}

// Cuts the piece back so that its end (atEnd) or its start is p; a curve ends at its own point
// nearest p.
void trimPieceEndTo(TSK_Path& piece, TPointF p, bool atEnd)
{
  if (isKind(piece, TShapeKind::Line)) {
    piece.drawLinePath(atEnd ? piece.FStartPt : p, atEnd ? p : piece.FEndPt);
  } else if (isKind(piece, TShapeKind::Arc)) {
    atEnd ? setArcEndToPoint(piece, p) : setArcStartToPoint(piece, p);
  } else if (isKind(piece, TShapeKind::Bezier)) {
    // The crossing was found on straight chords between samples, so it need not lie exactly on the
    // curve; splitting at the nearest parameter keeps the remaining part true to the original
    // shape.
    const double t = nearestBezierParameter(curveOf(piece), p);
    const auto [before, after] = SplitCubicAt(curveOf(piece), t);
    const CubicBezierCurve& kept = atEnd ? before : after;
    piece.drawBezierPath(kept.P0, kept.P1, kept.P2, kept.P3);
  }
}

// On a curve the handle next to the end moves by the same amount, which keeps the end tangent:
// with the end at (10, 0) and the handle at (8, 0), moving to (10, 1) puts the handle at (8, 1).
// The start and its handle stay.
void moveEndTo(TSK_Path& piece, TPointF j)
{
  if (isKind(piece, TShapeKind::Line))
    piece.drawLinePath(piece.FStartPt, j);
  else if (isKind(piece, TShapeKind::Bezier))
    piece.drawBezierPath(piece.FStartPt, piece.FBezierCp1, piece.FBezierCp2 + (j - piece.FEndPt), j);
  else if (isKind(piece, TShapeKind::Arc))
    setArcEndToPoint(piece, j);
}

void moveStartTo(TSK_Path& piece, TPointF j)
{
  if (isKind(piece, TShapeKind::Line))
    piece.drawLinePath(j, piece.FEndPt);
  else if (isKind(piece, TShapeKind::Bezier))
    piece.drawBezierPath(j, piece.FBezierCp1 + (j - piece.FStartPt), piece.FBezierCp2, piece.FEndPt);
  else if (isKind(piece, TShapeKind::Arc))
    setArcStartToPoint(piece, j);
}

// Moves j along its radius onto the arc's circle: with centre (0, 0) and radius 5, (6, 8) becomes
// (3, 4). A point on the centre has no radius direction and goes to the circle's point at angle 0.
TPointF pullOntoCircle(const TSK_Path& arc, TPointF j)
{
  const TPointF v = j - arc.FCenter;
  const double len = std::hypot(double(v.x), double(v.y));
  if (len <= kDegenerate) return {arc.FCenter.x + arc.FWidth, arc.FCenter.y};
  return {float(arc.FCenter.x + arc.FWidth * v.x / len), float(arc.FCenter.y + arc.FWidth * v.y / len)};
}

// The geometry where piece a hands over to piece b. det is the cross product of the two unit
// directions, near zero when they are parallel; tangentParameter divides by it, so callers test
// its size first.
struct Joint {
  TPointF e;  // a's end
  TPointF s;  // b's start
  TPointF da; // a's end direction
  TPointF db; // b's start direction
  double det;
  // The parameter along da of the crossing of the two tangent lines.
  double tangentParameter() const { return ((double(s.y) - e.y) * db.x - (double(s.x) - e.x) * db.y) / det; }
  TPointF along(double t) const { return {float(e.x + t * da.x), float(e.y + t * da.y)}; }
};

// Both ends move to one point: the tangent crossing when near enough, else their midpoint;
// on an arc's circle when an arc takes part.
void joinOffsetPieceEnds(TSK_Path& a, TSK_Path& b, const Joint& joint, float reach)
{
  // The midpoint serves nearly parallel ends and crossings too far off. For a right-angled corner
  // with e = (10, -1), s = (11, 0), da = (1, 0) and db = (0, 1), det is -1 and t is 1, so both
  // ends meet at (11, -1).
  TPointF j = (joint.e + joint.s) * 0.5f;
  if (std::fabs(joint.det) > kTangentCrossingDet) {
    const TPointF x = joint.along(joint.tangentParameter());
    if (PointDistance(x, joint.e) <= reach) j = x;
  }
  // An arc keeps its centre and radius when its end moves, so the meeting point has to lie on its
  // circle. When both pieces are arcs, b's circle decides.
  if (isKind(b, TShapeKind::Arc))
    j = pullOntoCircle(b, j);
  else if (isKind(a, TShapeKind::Arc))
    j = pullOntoCircle(a, j);
  moveEndTo(a, j);
  moveStartTo(b, j);
}

void addConnector(std::vector<std::unique_ptr<TSK_Path>>& out, TPointF from, TPointF to, const ShapePen& pen)
{
  auto line = newShape(pen);
  line->drawLinePath(from, to);
  out.push_back(std::move(line));
}

// Joins piece a to piece b at their joint; connector lines made there go to `connectors`.
void connectPieces(TSK_Path& a, TSK_Path& b, float d, const ShapePen& pen,
                   std::vector<std::unique_ptr<TSK_Path>>& connectors)
{
  // The limit scales with the distance: an offset of 2 mm lets a joint reach 20 mm. It stops
  // nearly parallel tangents from producing a long spike.
  const float reach = kJointReachFactor * d;
  Joint joint{a.FEndPt, b.FStartPt, endDirection(a), startDirection(b), 0.0};
  joint.det = double(joint.da.y) * joint.db.x - double(joint.da.x) * joint.db.y;
  const float gap = PointDistance(joint.e, joint.s);
  const bool curve = isKind(a, TShapeKind::Bezier) || isKind(b, TShapeKind::Bezier);
  // A det of 0.05 is an angle of about 2.9 degrees between unit directions. Line and arc pairs,
  // and curves that nearly meet or run on almost straight, go to the simple join at the bottom.
  if (curve && std::fabs(joint.det) > kCurveJointDet && gap >= kCurveJointGap) {
    const double t = joint.tangentParameter();
    // The tangent crossing lies ahead of a's end along da, so the gap is filled with straight
    // connectors and the pieces stay as they are. With the crossing out of reach, one line bridges
    // the ends directly.
    if (t >= 0.0) {
      const TPointF x = joint.along(t);
      if (PointDistance(x, joint.e) <= reach && PointDistance(x, joint.s) <= reach) {
        if (PointDistance(joint.e, x) > kShortestConnector) addConnector(connectors, joint.e, x, pen);
        if (PointDistance(x, joint.s) > kShortestConnector) addConnector(connectors, x, joint.s, pen);
      } else {
        addConnector(connectors, joint.e, joint.s, pen);
      }
      return;
    }
    // The tangent crossing lies behind a's end, as happens when the pieces have run into each
    // other, so both are cut back to their actual crossing. If the samples show none, the ends are
    // joined like those of other pieces.
    if (const std::optional<TPointF> c = findPiecesCrossing(a, b)) {
      trimPieceEndTo(a, *c, true);
      trimPieceEndTo(b, *c, false);
      return;
    }
  }
  joinOffsetPieceEnds(a, b, joint, reach);
}

// The piece moved by the signed distance to the left of its travel (an arc: outward).
std::unique_ptr<TSK_Path> offsetPiece(const TSK_Path& piece, float signedDistance, const ShapePen& pen)
{
  if (isKind(piece, TShapeKind::Bezier)) {
    const CubicBezierCurve c = ::OffsetBezier(curveOf(piece), signedDistance);
    auto out = newShape(pen);
    out->drawBezierPath(c.P0, c.P1, c.P2, c.P3);
    return out;
  }
  if (isKind(piece, TShapeKind::Line)) {
    const double dx = double(piece.FEndPt.x) - piece.FStartPt.x;
    const double dy = double(piece.FEndPt.y) - piece.FStartPt.y;
    const double len = std::hypot(dx, dy);
    if (len < kDegenerate) return nullptr;
    // For a line travelling along (1, 0) the shift is (0, -signedDistance), which is up on screen
    // because y grows downwards.
    const TPointF shift{float(dy / len * signedDistance), float(-dx / len * signedDistance)};
    auto out = newShape(pen);
    out->drawLinePath(piece.FStartPt + shift, piece.FEndPt + shift);
    return out;
  }
  if (isKind(piece, TShapeKind::Arc)) {
    // An arc's FWidth and FHeight are radii, so the distance is added once; the ellipse adds it
    // twice. An inward offset that uses up the radius yields no piece. The ends move along their
    // own radii, so the sweep is unchanged.
    const float w = piece.FWidth + signedDistance;
    const float h = piece.FHeight + signedDistance;
    if (!(w > 0.0f) || !(h > 0.0f)) return nullptr;
    const TPointF c = piece.FCenter;
    const TPointF st = piece.FStartPt + unitOr(piece.FStartPt - c, {0, 0}) * signedDistance;
    const TPointF ep = piece.FEndPt + unitOr(piece.FEndPt - c, {0, 0}) * signedDistance;
    auto out = newShape(pen);
    out->drawArcPath(c, {w, h}, st, ep, piece.FSweepAngle);
    return out;
  }
  return nullptr;
}

// offsetPiece moves an arc outward for a positive distance, which is left of travel for a positive
// sweep but right of it for a negative one. Flipping the sign there keeps the chain's pieces on
// one side.
float pieceSign(const TSK_Path& piece)
{
  return isKind(piece, TShapeKind::Arc) && piece.FSweepAngle < 0.0f ? -1.0f : 1.0f;
}

// Strings the pieces' straight segments together in chain order, leaving out a start that repeats
// the point before it. The closing edge is not stored, since pointInPolygon links the last point
// to the first.
std::vector<TPointF> sampleChainPolygon(const std::vector<TSK_Path*>& chain)
{
  std::vector<TPointF> polygon;
  for (const TSK_Path* piece : chain)
    for (const TRectF& segment : piece->getIntervals(false)) {
      const TPointF start = segment.topLeft();
      if (polygon.empty() || PointDistance(polygon.back(), start) > 1e-6f) polygon.push_back(start);
      polygon.push_back({segment.Right, segment.Bottom});
    }
  return polygon;
}

// Even-odd test: each edge crossed to the right of p flips the result. Comparing both ends with
// the same strict less-than skips horizontal edges and counts a vertex shared by two edges going
// the same way once.
bool pointInPolygon(TPointF p, const std::vector<TPointF>& polygon)
{
  if (polygon.size() < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const TPointF a = polygon[i], b = polygon[j];
    if ((p.y < a.y) == (p.y < b.y)) continue;
    const double x = a.x + (double(b.x) - a.x) * (double(p.y) - a.y) / (double(b.y) - a.y + 1e-30);
    if (p.x < x) inside = !inside;
  }
  return inside;
}

// Walks the segments until half of the total length is used up. A shape without length gives its
// start, and the last point catches a remainder left by rounding.
TPointF pointAtHalfLength(const TSK_Path& shape)
{
  const std::vector<TRectF> segments = shape.getIntervals(false);
  double total = 0;
  for (const TRectF& s : segments) total += std::hypot(double(s.Right) - s.Left, double(s.Bottom) - s.Top);
  if (total < kDegenerate) return shape.FStartPt;
  double remaining = total / 2.0;
  for (const TRectF& s : segments) {
    const double len = std::hypot(double(s.Right) - s.Left, double(s.Bottom) - s.Top);
    if (remaining <= len && len > 0.0) {
      const double t = remaining / len;
      return {float(s.Left + (double(s.Right) - s.Left) * t), float(s.Top + (double(s.Bottom) - s.Top) * t)};
    }
    remaining -= len;
  }
  return {segments.back().Right, segments.back().Bottom};
}

// +1 when the chain's pieces go to the side of m with a positive distance, else −1.
float chainSide(const std::vector<TSK_Path*>& chain, TPointF m, float d, bool closed)
{
  const TSK_Path& first = *chain.front();
  if (closed && chain.size() > 1) {
    // For a closed chain the question is inside or outside. The first piece is offset to the
    // positive side as a trial, and that side is right when its test point and m are both inside
    // or both outside the polygon.
    const std::vector<TPointF> polygon = sampleChainPolygon(chain);
    if (polygon.size() <= 2) return 1.0f;
    const bool mouseInside = pointInPolygon(m, polygon);
    const std::unique_ptr<TSK_Path> probe = offsetPiece(first, d * pieceSign(first), ShapePen{});
    if (!probe) return 1.0f;
    const TPointF q1 = pointAtHalfLength(first);
    const TPointF q2 = pointAtHalfLength(*probe);
    // Going only a quarter of the way to the trial offset keeps the test point close to the
    // outline, so a large d is less likely to carry it across a narrow chain.
    const TPointF test = q1 + (q2 - q1) * 0.25f;
    return pointInPolygon(test, polygon) == mouseInside ? 1.0f : -1.0f;
  }
  // From here on, for an open chain or a single piece, the first piece alone decides, by which of
  // its two offsets comes nearer to m. The other pieces follow that side.
  if (isKind(first, TShapeKind::Bezier)) {
    const CubicBezierCurve c = curveOf(first);
    return endsDistance(::OffsetBezier(c, d), m) < endsDistance(::OffsetBezier(c, -d), m) ? 1.0f : -1.0f;
  }
  if (isKind(first, TShapeKind::Line)) {
    const double dx = double(first.FEndPt.x) - first.FStartPt.x;
    const double dy = double(first.FEndPt.y) - first.FStartPt.y;
    const double len = std::hypot(dx, dy);
    if (len <= kDegenerate) return 1.0f;
    const TPointF n{float(dy / len), float(-dx / len)};
    return PointDistance(first.FStartPt + n * d, m) < PointDistance(first.FStartPt - n * d, m) ? 1.0f : -1.0f;
  }
  const TPointF u = unitOr(first.FStartPt - first.FCenter, {0, 0});
  // Matches pieceSign, so that +1 means the same side of travel for an arc as for a line. Leaving
  // it out would send a chain that begins with a negative sweep to the wrong side.
  const float k = first.FSweepAngle >= 0.0f ? 1.0f : -1.0f;
  return PointDistance(first.FStartPt + u * (d * k), m) < PointDistance(first.FStartPt - u * (d * k), m) ? 1.0f : -1.0f;
}

bool isChainKind(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Line) || isKind(s, TShapeKind::Bezier) || isKind(s, TShapeKind::Arc);
}

// Moves the curve end onto a line end less than 0.1 mm from it (not onto one it already is),
// trying first the line's end of the same side.
void snapEndToLine(TPointF& end, const TSK_Path& line, bool startFirst)
{
  // The caller passes true for a curve's start and false for its end. The search stops at the
  // first hit, so one line moves an end at most once.
  const TPointF first = startFirst ? line.FStartPt : line.FEndPt;
  const TPointF second = startFirst ? line.FEndPt : line.FStartPt;
  for (const TPointF& target : {first, second})
    if (end != target && PointDistance(end, target) < kEndSnapReach) {
      end = target;
      return;
    }
}

} // namespace

// Lines equal to two decimals in x or y are shifted exactly along one axis: (0, 0)–(10, 0) with m
// = (5, 3) and d = 2 becomes (0, 2)–(10, 2). Otherwise comparing the two shifted starts with m
// tells which side of the endless line m is on, wherever along it m lies.
std::unique_ptr<TSK_Path> OffsetLine(const TSK_Path& line, TPointF m, float d, const ShapePen& pen)
{
  const TPointF a = line.FStartPt, b = line.FEndPt;
  TPointF shift;
  if (RoundTo2Decimals(a.x) == RoundTo2Decimals(b.x)) {
    shift = {m.x >= a.x ? d : -d, 0.0f};
  } else if (RoundTo2Decimals(a.y) == RoundTo2Decimals(b.y)) {
    shift = {0.0f, a.y <= m.y ? d : -d};
  } else {
    const TPointF u = unitOr(TPointF{-(b.y - a.y), b.x - a.x}, {0, 0});
    shift = PointDistance(a + u * d, m) < PointDistance(a - u * d, m) ? u * d : u * -d;
  }
  auto out = newShape(pen);
  out->drawLinePath(a + shift, b + shift);
  return out;
}

// A probe line from the centre to m decides the side. If it meets the arc, the copy goes outward;
// otherwise inward, also when m is beyond the radius but outside the arc's angular span. Radius 5
// with d = 2 gives 7 or 3, and going inward by 5 or more gives null.
std::unique_ptr<TSK_Path> OffsetArc(const TSK_Path& arc, TPointF m, float d, const ShapePen& pen)
{
  TSK_Path probe(0, 0, 1.0f, TStrokeDash::Solid, -1);
  probe.drawLinePath(arc.FCenter, m);
  const std::unique_ptr<TSK_Path> target = arc.createCopy();
  const float signedDistance = probe.calcIntersectionsWith(target.get(), nullptr, false).empty() ? -d : d;
  const float w = arc.FWidth + signedDistance;
  const float h = arc.FHeight + signedDistance;
  if (!(w > 0.0f) || !(h > 0.0f)) return nullptr;
  const TPointF c = arc.FCenter;
  auto out = newShape(pen);
  out->drawArcPath(c, {w, h}, arc.FStartPt + unitOr(arc.FStartPt - c, {0, 0}) * signedDistance,
                   arc.FEndPt + unitOr(arc.FEndPt - c, {0, 0}) * signedDistance, arc.FSweepAngle);
  return out;
}

std::unique_ptr<TSK_Path> OffsetEllipse(const TSK_Path& ellipse, TPointF m, float d, const ShapePen& pen)
{
  // Half the width serves as the radius for telling inside from outside. A circle 10 wide with m 6
  // from its centre grows by 2 * d, so d = 2 makes it 14 wide.
  const float signedDistance = PointDistance(m, ellipse.FCenter) > ellipse.FWidth / 2.0f ? d : -d;
  const float w = ellipse.FWidth + 2.0f * signedDistance;
  const float h = ellipse.FHeight + 2.0f * signedDistance;
  // Shrunk to nothing or turned inside out: like an arc, nothing is made.
  if (!(w > 0.0f) || !(h > 0.0f)) return nullptr;
  auto out = newShape(pen);
  out->drawEllipsePath(ellipse.FCenter, w, h);
  return out;
}

std::unique_ptr<TSK_Path> OffsetBezier(const TSK_Path& curve, TPointF m, float d, const ShapePen& pen)
{
  const CubicBezierCurve c = curveOf(curve);
  CubicBezierCurve result;
  const auto shifted = [&c](TPointF by) { return CubicBezierCurve{c.P0 + by, c.P1 + by, c.P2 + by, c.P3 + by}; };
  // A curve whose four points share an x or a y is really a straight stretch, so it is moved as a
  // whole and keeps its exact spacing of control points.
  if (sameValue(c.P3.x, c.P0.x) && sameValue(c.P1.x, c.P0.x) && sameValue(c.P2.x, c.P0.x)) {
    result = shifted({m.x > c.P0.x ? d : -d, 0.0f});
  } else if (sameValue(c.P3.y, c.P0.y) && sameValue(c.P1.y, c.P0.y) && sameValue(c.P2.y, c.P0.y)) {
    result = shifted({0.0f, m.y > c.P0.y ? d : -d});
  } else {
    // The leading :: is needed because this function's own name hides the global routine. Both
    // sides are computed, and the one whose two ends are nearer to m in sum is kept.
    const CubicBezierCurve plus = ::OffsetBezier(c, d);
    const CubicBezierCurve minus = ::OffsetBezier(c, -d);
    result = endsDistance(plus, m) < endsDistance(minus, m) ? plus : minus;
  }
  auto out = newShape(pen);
  out->drawBezierPath(result.P0, result.P1, result.P2, result.P3);
  return out;
}

// Expects the pieces in travel order, each ending where the next begins. The result runs in the
// same order, with the connectors of a joint placed between its two pieces.
std::vector<std::unique_ptr<TSK_Path>> OffsetChain(const std::vector<TSK_Path*>& chain, TPointF m, float d, bool closed,
                                                   const ShapePen& pen)
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  if (chain.empty()) return out;
  const float side = chainSide(chain, m, d, closed);
  std::vector<std::unique_ptr<TSK_Path>> pieces;
  // A piece that cannot be offset, such as an arc shrunk to nothing, is left out, and its
  // neighbours are then joined to each other directly.
  for (const TSK_Path* piece : chain)
    if (auto offset = offsetPiece(*piece, d * side * pieceSign(*piece), pen)) pieces.push_back(std::move(offset));

  const size_t k = pieces.size();
  std::vector<std::vector<std::unique_ptr<TSK_Path>>> connectors(k);
  for (size_t i = 0; i < k; ++i) {
    const bool last = i + 1 == k;
    // The last piece is joined back to the first only in a closed chain that still has two pieces;
    // a single remaining piece would be joined to itself.
    if (last && !(closed && k >= 2)) break;
    connectPieces(*pieces[i], *pieces[last ? 0 : i + 1], d, pen, connectors[i]);
  }
  // Handed over only after the joints are done: each joint edits two pieces in place, and the
  // closing one comes back to piece 0.
  for (size_t i = 0; i < k; ++i) {
    out.push_back(std::move(pieces[i]));
    for (auto& connector : connectors[i]) out.push_back(std::move(connector));
  }
  return out;
}

std::vector<std::unique_ptr<TSK_Path>> OffsetSelection(const EditContext& ctx, TPointF m, float d, const ShapePen& pen)
{
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(true, true);
  // A chain needs at least two pieces, all lines, curves or arcs. If OrderChain cannot string them
  // together, each shape below picks its side from m by itself, so neighbours may go to different
  // sides.
  if (selected.size() >= 2 &&
      std::all_of(selected.begin(), selected.end(), [](TSK_Path* s) { return isChainKind(*s); })) {
    OrderedChain ordered;
    if (OrderChain(selected, ordered, ctx.state.stitch.FSortChainPreferStart))
      return OffsetChain(ordered.pieces, m, d, IsClosedChain(ordered.pieces), pen);
  }
  std::vector<std::unique_ptr<TSK_Path>> out;
  for (const TSK_Path* shape : selected) {
    std::unique_ptr<TSK_Path> offset;
    switch (shape->Kind()) {
    case TShapeKind::Line:
      offset = OffsetLine(*shape, m, d, pen);
      break;
    case TShapeKind::Bezier:
      offset = OffsetBezier(*shape, m, d, pen);
      break;
    case TShapeKind::Ellipse:
      offset = OffsetEllipse(*shape, m, d, pen);
      break;
    case TShapeKind::Arc:
      offset = OffsetArc(*shape, m, d, pen);
      break;
    default:
      break;
    }
    if (offset) out.push_back(std::move(offset));
  }
  return out;
}

size_t CommitOffset(const EditContext& ctx, TPointF m, float d)
{
  const ShapePen pen = ctx.services.currentPen();
  std::vector<std::unique_ptr<TSK_Path>> shapes = OffsetSelection(ctx, m, d, pen);
  UndoStep step(ctx);
  for (auto& shape : shapes) {
    // In mandala mode the offset shape is just a pattern, and the routines build the section
    // copies from it. They are told to take no snapshot, so everything falls into this one undo
    // step, and not to select the copies.
    if (ctx.state.mandala.FIsMandalaMode) {
      switch (shape->Kind()) {
      case TShapeKind::Line:
        AddMandalaLine(ctx, shape->FStartPt, shape->FEndPt, pen, true, false);
        break;
      case TShapeKind::Bezier:
        AddMandalaBezier(ctx, shape->FStartPt, shape->FBezierCp1, shape->FBezierCp2, shape->FEndPt, pen, true, false);
        break;
      case TShapeKind::Ellipse:
        AddMandalaEllipse(ctx, *shape, false, true);
        break;
      case TShapeKind::Arc:
        AddMandalaArc(ctx, *shape, false, true);
        break;
      default:
        break;
      }
      continue;
    }
    // Shapes from newShape get their real id here, before the document takes them over.
    // Intersections are worked out afterwards, on the pointer the document returns.
    shape->updateId(ctx.document().getNextID());
    ctx.UpdateIntersectionsOf(ctx.addToDocument(std::move(shape)));
  }
  RefreshOffsetSupportLines(ctx);
  if (!shapes.empty()) step.changed();
  ctx.DeselectAll();
  ctx.services.RefreshCanvas();
  // The vector keeps its length after its shapes are moved out, so this counts the offset shapes;
  // in mandala mode it counts patterns, not section copies.
  return shapes.size();
}

// Goes over the whole document, not just new offsets, and moves curves and arcs while the lines
// stay put. An end at (10.05, 0) lands on a line end at (10, 0). Each line is compared with the
// end as earlier lines left it.
bool RefreshOffsetSupportLines(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  std::vector<TSK_Path*> lines;
  for (TSK_Path* s : document)
    if (isKind(*s, TShapeKind::Line)) lines.push_back(s);
  bool anyMoved = false;
  for (TSK_Path* shape : document) {
    const bool arc = isKind(*shape, TShapeKind::Arc);
    if (!arc && !isKind(*shape, TShapeKind::Bezier)) continue;
    TPointF start = shape->FStartPt;
    TPointF end = shape->FEndPt;
    for (const TSK_Path* line : lines) {
      snapEndToLine(start, *line, true);
      snapEndToLine(end, *line, false);
    }
    if (start == shape->FStartPt && end == shape->FEndPt) continue;
    // The old intersections go before the geometry changes and are rebuilt after it, also for an
    // arc that could not be re-fitted, as its records have been removed by then.
    ctx.RemoveIntersectionsOf(shape);
    if (arc) {
      // An arc is re-fitted through its new ends; one that cannot be stays as it was.
      anyMoved = MoveArcEnd(*shape, start, end) || anyMoved;
    } else {
      shape->drawBezierPath(start, shape->FBezierCp1, shape->FBezierCp2, end);
      anyMoved = true;
    }
    ctx.UpdateIntersectionsOf(shape);
  }
  return anyMoved;
}

// Each selected curve flips its own flag, so a mixed selection stays mixed. A selection without
// curves returns before the snapshot and adds no undo step.
bool ToggleBezierOffsetSupport(const EditContext& ctx)
{
  bool any = false;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    if (!isKind(*shape, TShapeKind::Bezier)) continue;
    shape->FShowBezierOffsetSupport = !shape->FShowBezierOffsetSupport;
    any = true;
  }
  if (!any) return false;
  TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
  return true;
}

} // namespace skivora
