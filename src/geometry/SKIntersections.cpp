/*
 * Finds where two shapes meet and records each meeting point with a flag telling a true crossing
 * from a touch. GetPathIntersections drops pairs whose boxes lie apart, sorts each shape into a
 * Form, puts the pair in a fixed order and picks a routine. Lines, arcs and circles are solved by
 * formula into a list of points, which arcs then trim to their sweep; pairs with other curves go
 * to FindCurveMeetings. Both ways end in AddIntersectionPoint, which merges near-equal points, so
 * one spot gives one record. The arithmetic runs in double, and results become float points when
 * they are stored.
 */
#include "geometry/SKIntersections.h"

#include "geometry/CurveMeetings.h"
#include "geometry/SKPath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Tolerances of this finder, in millimetres unless noted.
constexpr float kBoxMargin = 0.1f;   // whole shapes
constexpr double kSamePoint = 0.008; // per coordinate
// A crossing may lie this far beyond a line's end, whatever the line's length: an end that
// stops this short of another shape still meets it.
constexpr double kEndSlack = kCurveEndSlack;
// A line this close to a circle, inside or out, touches it once instead of crossing it twice.
constexpr double kTangentGap = kCurveTouchGap;
constexpr double kZero = 1e-12;         // zero length, radius, determinant
constexpr double kCircleSlack = 0.005;  // circle against circle
// Compared with a difference of squared distances, so it is not a length in millimetres;
// PointOnCircle shows the effect.
constexpr double kOnArcTol = 0.0005;    // times max(1, r²)
// A sine of 0.001 is an angle of about 0.06 degrees.
constexpr double kCrossingSine = 0.001; // tangents' sine above which shapes cross
// Width and height within this of each other make an ELLIPSE a circle.
constexpr double kCircleTolerance = 0.01;

struct Vec {
  double x = 0, y = 0;
};
Vec vecOf(const TPointF& p)
{
  return {p.x, p.y};
}
TPointF toPoint(const Vec& v)
{
  return {float(v.x), float(v.y)};
}

// A radius of 0 means "no circle": the routines below then find nothing.
struct Circle {
  TPointF c;
  double r = 0;
};

// A vector too short to have a direction comes back as (0, 0) instead of being divided by zero.
// IsCrossingDirections relies on this and treats such a vector as having no tangent.
Vec NormalizeVec(Vec v)
{
  const double len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len <= kZero) return {0, 0};
  return {v.x / len, v.y / len};
}

// Tests a square, not a disc: points 0.008 apart in both x and y still match at a tolerance of
// 0.008, though they are about 0.011 apart.
bool NearlyEqualPoints(const TPointF& p, const TPointF& q, double tol)
{
  return std::fabs(double(p.x) - q.x) <= tol && std::fabs(double(p.y) - q.y) <= tol;
}

// Brings an angle into 0 up to but not including 360: 370 gives 10, -30 gives 330. NaN and
// infinity give 0.
double NormalizeAngle360(double a)
{
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
  // range.
  if (a >= 360.0) a -= 360.0;
  return a;
}

double PointAngleDeg(const TPointF& c, const TPointF& p)
{
  return NormalizeAngle360(std::atan2(double(p.y) - c.y, double(p.x) - c.x) * 180.0 / M_PI);
}

// The turn from b up to a in the direction of growing angles, so the order of arguments matters:
// (10, 350) gives 20, (350, 10) gives 340.
double AngleDiff360(double a, double b)
{
  return NormalizeAngle360(a - b);
}

// The margin lets shapes through whose boxes just miss each other, since the finer routines accept
// meetings across small gaps.
bool RectsOverlap(const TRectF& r1, const TRectF& r2, float m)
{
  return r1.Left <= r2.Right + m && r1.Right >= r2.Left - m && r1.Top <= r2.Bottom + m && r1.Bottom >= r2.Top - m;
}

// The first of several near-equal points stays, and later ones are dropped without averaging.
void AddUniquePoint(std::vector<TPointF>& list, const TPointF& p, double tol)
{
  for (const auto& q : list)
    if (NearlyEqualPoints(q, p, tol)) return;
  list.push_back(p);
}

bool IsEndPointOf(const TSK_Path& s, const TPointF& p, double tol)
{
  return NearlyEqualPoints(p, s.FStartPt, tol) || NearlyEqualPoints(p, s.FEndPt, tol);
}

// FWidth means different things by kind: the full width of an ELLIPSE, but the radius of an ARC.
// An ellipse 10 wide and an arc with FWidth 5 both give r = 5. Other kinds keep r = 0.
Circle ShapeCircle(TSK_Path& s)
{
  Circle c;
  c.c = s.GetCenter();
  if (isKind(s, TShapeKind::Ellipse))
    c.r = s.FWidth / 2.0;
  else if (isKind(s, TShapeKind::Arc))
    c.r = s.FWidth;
  return c;
}

// Compares squares, so the allowed distance from the circle grows with the radius. For r = 10 the
// limit is 0.0005 * 100 = 0.05 on the squares, about 0.0025 mm of distance; for r = 100 it is
// about 0.025 mm.
bool PointOnCircle(const TPointF& p, const TPointF& c, double tol, double r)
{
  const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
  return std::fabs(dx * dx + dy * dy - r * r) <= tol * std::max(1.0, r * r);
}

// On a round shape the tangent is the radius turned by a right angle: a radius of (3, 4) gives
// (-0.8, 0.6). Which way it points does not matter, as the crossing test takes the absolute sine.
// Other kinds give (0, 0).
Vec ShapeTangentAt(TSK_Path& s, const TPointF& pt)
{
  if (isKind(s, TShapeKind::Line))
    return NormalizeVec({double(s.FEndPt.x) - s.FStartPt.x, double(s.FEndPt.y) - s.FStartPt.y});
  if (isKind(s, TShapeKind::Ellipse) || isKind(s, TShapeKind::Arc)) {
    const TPointF c = s.GetCenter();
    return NormalizeVec({-(double(pt.y) - c.y), double(pt.x) - c.x});
  }
  return {0, 0};
}

// The cross product divided by both lengths is the sine of the angle between the directions, so
// the vectors need not be unit length. IntersectCurves passes raw derivatives. If either direction
// is missing, the meeting counts as a crossing.
bool IsCrossingDirections(const Vec& a, const Vec& b)
{
  const double la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
  if (la <= kZero || lb <= kZero) return true;
  return std::fabs(a.x * b.y - a.y * b.x) / (la * lb) > kCrossingSine;
}

// Solves p1 + u*d = q1 + v*e, where u and v run from 0 to 1 along each segment. For (0,0)-(10,0)
// and (4,-3)-(4,3), den is 60, u is 24/60 = 0.4 and v is 30/60 = 0.5, which gives (4, 0).
void SegmentSegmentIntersections(const TPointF& p1, const TPointF& p2, const TPointF& q1, const TPointF& q2,
                                 std::vector<TPointF>& out)
{
  const Vec d{double(p2.x) - p1.x, double(p2.y) - p1.y};
  const Vec e{double(q2.x) - q1.x, double(q2.y) - q1.y};
  const Vec w{double(q1.x) - p1.x, double(q1.y) - p1.y};
  const double den = d.x * e.y - d.y * e.x;
  // Parallel lines and segments of zero length have no single solution, so only an end common to
  // both is taken, p1 before p2. Past this branch both lengths are above zero, which the divisions
  // below need.
  if (std::fabs(den) <= kZero) {
    if (NearlyEqualPoints(p1, q1, kSamePoint) || NearlyEqualPoints(p1, q2, kSamePoint))
      out.push_back(p1);
    else if (NearlyEqualPoints(p2, q1, kSamePoint) || NearlyEqualPoints(p2, q2, kSamePoint))
      out.push_back(p2);
    return;
  }
  const double u = (w.x * e.y - w.y * e.x) / den;
  const double v = (w.x * d.y - w.y * d.x) / den;
  // The slack is a distance: as a fraction it would let a long line reach far past its end.
  const double su = kEndSlack / std::sqrt(d.x * d.x + d.y * d.y);
  const double sv = kEndSlack / std::sqrt(e.x * e.x + e.y * e.y);
  if (u >= -su && u <= 1 + su && v >= -sv && v <= 1 + sv) out.push_back(toPoint({p1.x + u * d.x, p1.y + u * d.y}));
}

// Drops a perpendicular from the centre to the line and steps half a chord to each side. For
// (0,0)-(10,0) and a circle at (5,3) with r = 5: t0 = 0.5, h = 3, s = sqrt(2 * 8) / 10 = 0.4, so t
// is 0.1 and 0.9 and the points are (1, 0) and (9, 0).
void SegmentCircleIntersections(const TPointF& p1, const TPointF& p2, const Circle& circle, std::vector<TPointF>& out)
{
  const double r = circle.r;
  if (r <= kZero) return;
  const Vec d{double(p2.x) - p1.x, double(p2.y) - p1.y};
  const double L2 = d.x * d.x + d.y * d.y;
  const Vec c = vecOf(circle.c);
  // A segment without length is treated as a point that meets the circle if it lies close enough
  // to the rim.
  if (L2 <= kZero) {
    if (std::fabs(std::hypot(p1.x - c.x, p1.y - c.y) - r) <= kTangentGap) AddUniquePoint(out, p1, kSamePoint);
    return;
  }
  const double t0 = ((c.x - p1.x) * d.x + (c.y - p1.y) * d.y) / L2;
  const Vec F{p1.x + t0 * d.x, p1.y + t0 * d.y};
  // The distances themselves, not their squares: a tolerance on squares grows with the radius
  // and turns two clear crossings of a large circle into one touch.
  const double h = std::hypot(c.x - F.x, c.y - F.y);
  if (h > r + kTangentGap) return;
  const double len = std::sqrt(L2);
  auto at = [&](double t) { return toPoint({p1.x + t * d.x, p1.y + t * d.y}); };
  auto inRange = [&](double t) { return t >= -kEndSlack / len && t <= 1 + kEndSlack / len; };
  // This must come before the square root below: h may be slightly larger than r here, which would
  // make the root's argument negative.
  if (std::fabs(h - r) <= kTangentGap) {
    if (inRange(t0)) AddUniquePoint(out, at(t0), kSamePoint);
    return;
  }
  // The product form loses less precision than r*r - h*h when h is close to r.
  const double s = std::sqrt((r - h) * (r + h)) / len;
  if (inRange(t0 - s)) AddUniquePoint(out, at(t0 - s), kSamePoint);
  if (inRange(t0 + s)) AddUniquePoint(out, at(t0 + s), kSamePoint);
}

// Finds the line through both crossings at distance aa from a's centre, then steps h to each side
// of it. Two circles of radius 5 with centres 8 apart give aa = 64 / 16 = 4 and h = sqrt(25 - 16)
// = 3. With a at (0,0) and b at (8,0) the points are (4, 3) and (4, -3).
void CircleCircleIntersections(const Circle& a, const Circle& b, std::vector<TPointF>& out)
{
  const double r1 = a.r, r2 = b.r;
  if (r1 <= kZero || r2 <= kZero) return;
  const Vec D{double(b.c.x) - a.c.x, double(b.c.y) - a.c.y};
  const double D2 = D.x * D.x + D.y * D.y;
  // Circles with the same centre give no points, even when their radii are equal; D also has no
  // direction to divide by.
  if (D2 <= kZero) return;
  const double d = std::sqrt(D2);
  // Either the circles are too far apart to reach each other, or one lies wholly inside the other.
  if (d > r1 + r2 + kCircleSlack || d < std::fabs(r1 - r2) - kCircleSlack) return;
  const double aa = (D2 + r1 * r1 - r2 * r2) / (2 * d);
  double h2 = r1 * r1 - aa * aa;
  // Circles that just touch can give a slightly negative square, which is taken as zero: a single
  // touch at M.
  if (h2 < 0) {
    if (h2 > -kCircleSlack)
      h2 = 0;
    else
      return;
  }
  const double h = std::sqrt(h2);
  const Vec M{a.c.x + aa * D.x / d, a.c.y + aa * D.y / d};
  const Vec N{-D.y / d, D.x / d};
  AddUniquePoint(out, toPoint({M.x + h * N.x, M.y + h * N.y}), kSamePoint);
  // When h is 0 this is the same point as the one above, and AddUniquePoint drops it.
  AddUniquePoint(out, toPoint({M.x - h * N.x, M.y - h * N.y}), kSamePoint);
}

// Adds a record or updates the one already at that spot. A point at an end of both shapes is never
// flagged as a crossing, whatever their angle.
void AddIntersectionPoint(TIntersectionList& result, const TPointF& pt, TSK_Path* A, bool crossing, TSK_Path* B)
{
  const bool shared = A && B && IsEndPointOf(*A, pt, kSamePoint) && IsEndPointOf(*B, pt, kSamePoint);
  const bool flag = shared ? false : crossing;
  for (auto& rec : result) {
    // The existing record keeps its point and IDs, and only its flag may change. A shared end
    // clears it and a crossing sets it, while a mere touch leaves it alone, so a touch found after
    // a crossing does not undo it.
    if (NearlyEqualPoints(rec->FPoint, pt, kSamePoint)) {
      if (shared)
        rec->FIsCrossing = false;
      else if (flag)
        rec->FIsCrossing = true;
      return;
    }
  }
  auto rec = std::make_unique<TIntersection>(pt, A, B);
  rec->FIsCrossing = flag;
  if (A) rec->FPathID1 = A->ID();
  if (B) rec->FPathID2 = B->ID();
  result.push_back(std::move(rec));
}

void recordCandidates(TIntersectionList& result, const std::vector<TPointF>& points, TSK_Path* A, TSK_Path* B)
{
  for (const auto& pt : points) {
    const Vec tA = ShapeTangentAt(*A, pt);
    const Vec tB = ShapeTangentAt(*B, pt);
    AddIntersectionPoint(result, pt, A, IsCrossingDirections(tA, tB), B);
  }
}

// The circle routines work on whole circles, so points outside the arc's sweep have to be removed
// before they are recorded.
void keepOnArc(std::vector<TPointF>& points, TSK_Path* arc)
{
  points.erase(std::remove_if(points.begin(), points.end(), [&](const TPointF& p) { return !IsPointOnArc(p, arc); }),
               points.end());
}

void IntersectLineLine(TIntersectionList& out, TSK_Path* A, TSK_Path* B)
{
  std::vector<TPointF> pts;
  SegmentSegmentIntersections(A->FStartPt, A->FEndPt, B->FStartPt, B->FEndPt, pts);
  recordCandidates(out, pts, A, B);
}

// The line must come first, as it becomes the record's first shape. Without arcOnly the round
// shape counts as a full circle.
void IntersectLineCircle(TIntersectionList& out, TSK_Path* line, TSK_Path* round, bool arcOnly)
{
  std::vector<TPointF> pts;
  SegmentCircleIntersections(line->FStartPt, line->FEndPt, ShapeCircle(*round), pts);
  if (arcOnly) keepOnArc(pts, round);
  recordCandidates(out, pts, line, round);
}

void IntersectCircles(TIntersectionList& out, TSK_Path* A, TSK_Path* B, bool aIsArc, bool bIsArc)
{
  std::vector<TPointF> pts;
  CircleCircleIntersections(ShapeCircle(*A), ShapeCircle(*B), pts);
  if (aIsArc) keepOnArc(pts, A);
  if (bIsArc) keepOnArc(pts, B);
  recordCandidates(out, pts, A, B);
}

// What a shape is to this finder. Lines and circles (ARCs, and ELLIPSEs of equal width and
// height) meet analytically; Béziers and other ellipses through their exact curves.
enum class Form { None, Line, Arc, Circle, Ellipse, Bezier };

// Kinds not named here, such as Dot, become None and take no part in intersections.
Form formOf(const TSK_Path& s)
{
  if (isKind(s, TShapeKind::Line)) return Form::Line;
  if (isKind(s, TShapeKind::Arc)) return Form::Arc;
  if (isKind(s, TShapeKind::Bezier)) return Form::Bezier;
  if (isKind(s, TShapeKind::Ellipse))
    return std::fabs(double(s.FWidth) - s.FHeight) <= kCircleTolerance ? Form::Circle : Form::Ellipse;
  return Form::None;
}

// Lines and circles meet one another analytically.
bool analytic(Form f)
{
  return f == Form::Line || f == Form::Arc || f == Form::Circle;
}

// The pair routine's first shape: a Bézier before any other kind, then a line, then an arc,
// then a circle or ellipse; of two alike, the first argument.
int pairRank(Form f)
{
  switch (f) {
  case Form::Bezier:
    return 0;
  case Form::Line:
    return 1;
  case Form::Arc:
    return 2;
  // Circles and ellipses end up here; GetPathIntersections has already turned None away.
  default:
    return 3;
  }
}

CurveVec curveVec(const TPointF& p)
{
  return {p.x, p.y};
}

// The shape's own curve, not its flattened outline.
std::optional<CurvePiece> exactCurve(TSK_Path& s, Form form)
{
  switch (form) {
  case Form::Line:
    return CurvePiece::segment(curveVec(s.FStartPt), curveVec(s.FEndPt));
  case Form::Bezier: {
    // All three points must coincide with the start. A closed loop whose end returns to its start
    // still counts as a curve if a control point lies elsewhere.
    const TPointF pts[3] = {s.FBezierCp1, s.FBezierCp2, s.FEndPt};
    if (std::all_of(std::begin(pts), std::end(pts),
                    [&](const TPointF& p) { return NearlyEqualPoints(p, s.FStartPt, kSamePoint); }))
      return std::nullopt; // a curve too small to cross anything
    return CurvePiece::cubic(curveVec(s.FStartPt), curveVec(s.FBezierCp1), curveVec(s.FBezierCp2), curveVec(s.FEndPt));
  }
  case Form::Circle:
  case Form::Ellipse: {
    if (s.FWidth <= kZero && s.FHeight <= kZero) return std::nullopt;
    // From the leftmost point, where the outline begins and ends, once round.
    return CurvePiece::ellipseArc(curveVec(s.GetCenter()), s.FWidth / 2.0, s.FHeight / 2.0, M_PI, 2 * M_PI);
  }
  case Form::Arc: {
    const Circle c = ShapeCircle(s);
    if (c.r <= kZero) return std::nullopt;
    // The angle is taken from the stored start point, so the curve begins where the shape does.
    // The sweep keeps its sign, and with it the arc's direction.
    const double from = std::atan2(double(s.FStartPt.y) - c.c.y, double(s.FStartPt.x) - c.c.x);
    return CurvePiece::ellipseArc(curveVec(c.c), c.r, c.r, from, double(s.FSweepAngle) * M_PI / 180.0);
  }
  case Form::None:
    break;
  }
  return std::nullopt;
}

// Each meeting carries its position on both curves, so the tangents come from the curves
// themselves and not from ShapeTangentAt, which knows no Béziers.
void IntersectCurves(TIntersectionList& out, TSK_Path* A, Form formA, TSK_Path* B, Form formB, long* work)
{
  const auto a = exactCurve(*A, formA);
  const auto b = exactCurve(*B, formB);
  if (!a || !b) return;
  for (const CurveMeeting& m : FindCurveMeetings(*a, *b, work)) {
    const CurveVec da = a->derivative(m.tA), db = b->derivative(m.tB);
    const bool crossing = IsCrossingDirections({da.x, da.y}, {db.x, db.y});
    AddIntersectionPoint(out, toPoint({m.point.x, m.point.y}), A, crossing, B);
  }
}

} // namespace

// Checks the circle first, then the ends, then the sweep. The ends are accepted by position
// because rounding could put their angle just outside the sweep.
bool IsPointOnArc(const TPointF& pt, TSK_Path* arc)
{
  if (!arc) return false;
  const Circle c = ShapeCircle(*arc);
  if (c.r <= kZero) return false;
  if (!PointOnCircle(pt, arc->GetCenter(), kOnArcTol, c.r)) return false;
  if (NearlyEqualPoints(pt, arc->FStartPt, kSamePoint) || NearlyEqualPoints(pt, arc->FEndPt, kSamePoint)) return true;
  const double s = std::fabs(double(arc->FSweepAngle));
  if (s <= 1e-6) return false;
  if (s >= 359.999999) return true;
  const double a0 = PointAngleDeg(c.c, arc->FStartPt);
  const double a = PointAngleDeg(c.c, pt);
  // Measures from the start in the direction of the sweep. With the start at 350 and a sweep of
  // 30, a point at 10 is 20 along and lies on the arc; a negative sweep swaps the operands to
  // measure the other way.
  if (arc->FSweepAngle > 0) return AngleDiff360(a, a0) <= s + 1e-6;
  return AngleDiff360(a0, a) <= s + 1e-6;
}

// Looks at the kinds only: a true result does not mean that the shapes meet or even lie near each
// other.
bool MeetAlongExactCurves(const TSK_Path& first, const TSK_Path& second)
{
  const Form f1 = formOf(first), f2 = formOf(second);
  if (f1 == Form::None || f2 == Form::None) return false;
  return !analytic(f1) || !analytic(f2);
}

// The caller owns the returned records. The work counter is touched only by pairs that go to
// IntersectCurves.
TIntersectionList GetPathIntersections(TSK_Path* first, TSK_Path* second, long* work)
{
  TIntersectionList out;
  if (!first || !second) return out;
  if (!RectsOverlap(first->getBoundary(false), second->getBoundary(false), kBoxMargin)) return out;

  Form f1 = formOf(*first), f2 = formOf(*second);
  if (f1 == Form::None || f2 == Form::None) return out;
  // After a swap the records name the shapes in the new order, so FPathID1 may belong to the
  // caller's second shape. The swap also puts the line first in a mixed pair, so the branches
  // below need not test for a line in second place.
  if (pairRank(f2) < pairRank(f1)) {
    std::swap(first, second);
    std::swap(f1, f2);
  }
  if (!analytic(f1) || !analytic(f2))
    IntersectCurves(out, first, f1, second, f2, work);
  else if (f1 == Form::Line && f2 == Form::Line)
    IntersectLineLine(out, first, second);
  else if (f1 == Form::Line)
    IntersectLineCircle(out, first, second, f2 == Form::Arc);
  else
    IntersectCircles(out, first, second, f1 == Form::Arc, f2 == Form::Arc);
  return out;
}
