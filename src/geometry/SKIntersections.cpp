#include "geometry/SKIntersections.h"

#include "geometry/SKPath.h"

#include <algorithm>
#include <cmath>

namespace {

// Tolerances of this finder, in millimetres unless noted.
constexpr float kBoxMargin = 0.1f;   // whole shapes and Bézier pieces
constexpr double kSamePoint = 0.008; // per coordinate
constexpr double kParamLo = -0.008;  // accepted segment parameter range
constexpr double kParamHi = 1.008;
constexpr double kZero = 1e-12;         // zero length, radius, determinant
constexpr double kCircleSlack = 0.005;  // circle against circle
constexpr double kSegCircleTol = 5e-4;  // times max(1, r²)
constexpr double kOnArcTol = 0.0005;    // times max(1, r²)
constexpr double kCrossingSine = 0.001; // tangents' sine above which shapes cross
constexpr int kBezierSamples = 250;     // NearestBezierParam uses t = k/250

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

struct Circle {
  TPointF c;
  double r = 0;
};

Vec NormalizeVec(Vec v)
{
  const double len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len <= kZero) return {0, 0};
  return {v.x / len, v.y / len};
}

bool NearlyEqualPoints(const TPointF& p, const TPointF& q, double tol)
{
  return std::fabs(double(p.x) - q.x) <= tol && std::fabs(double(p.y) - q.y) <= tol;
}

double NormalizeAngle360(double a)
{
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a;
}

double PointAngleDeg(const TPointF& c, const TPointF& p)
{
  return NormalizeAngle360(std::atan2(double(p.y) - c.y, double(p.x) - c.x) * 180.0 / M_PI);
}

double AngleDiff360(double a, double b)
{
  return NormalizeAngle360(a - b);
}

bool RectsOverlap(const TRectF& r1, const TRectF& r2, float m)
{
  return r1.Left <= r2.Right + m && r1.Right >= r2.Left - m && r1.Top <= r2.Bottom + m && r1.Bottom >= r2.Top - m;
}

TRectF SegmentBounds(const TPointF& p, const TPointF& q)
{
  return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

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

Circle ShapeCircle(TSK_Path& s)
{
  Circle c;
  c.c = s.GetCenter();
  if (isKindIgnoringCase(s, TShapeKind::Ellipse))
    c.r = s.FWidth / 2.0;
  else if (isKindIgnoringCase(s, TShapeKind::Arc))
    c.r = s.FWidth;
  return c;
}

bool PointOnCircle(const TPointF& p, const TPointF& c, double tol, double r)
{
  const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
  return std::fabs(dx * dx + dy * dy - r * r) <= tol * std::max(1.0, r * r);
}

Vec CubicBezierAt(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3, double t)
{
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Vec CubicBezierTangentAt(const Vec& p0, const Vec& p1, const Vec& p2, const Vec& p3, double t)
{
  const double u = 1 - t;
  return NormalizeVec({3 * u * u * (p1.x - p0.x) + 6 * t * u * (p2.x - p1.x) + 3 * t * t * (p3.x - p2.x),
                       3 * u * u * (p1.y - p0.y) + 6 * t * u * (p2.y - p1.y) + 3 * t * t * (p3.y - p2.y)});
}

double NearestBezierParam(const TSK_Path& s, const TPointF& pt)
{
  const Vec p0 = vecOf(s.FStartPt), p1 = vecOf(s.FBezierCp1), p2 = vecOf(s.FBezierCp2), p3 = vecOf(s.FEndPt);
  double best = 1e100;
  int bestK = 0;
  for (int k = 0; k <= kBezierSamples; ++k) {
    const Vec q = CubicBezierAt(p0, p1, p2, p3, double(k) / kBezierSamples);
    const double d = (q.x - pt.x) * (q.x - pt.x) + (q.y - pt.y) * (q.y - pt.y);
    if (d < best) {
      best = d;
      bestK = k;
    }
  }
  return double(bestK) / kBezierSamples;
}

Vec ShapeTangentAt(TSK_Path& s, const TPointF& pt)
{
  if (isKindIgnoringCase(s, TShapeKind::Line))
    return NormalizeVec({double(s.FEndPt.x) - s.FStartPt.x, double(s.FEndPt.y) - s.FStartPt.y});
  if (isKindIgnoringCase(s, TShapeKind::Ellipse) || isKindIgnoringCase(s, TShapeKind::Arc)) {
    const TPointF c = s.GetCenter();
    return NormalizeVec({-(double(pt.y) - c.y), double(pt.x) - c.x});
  }
  if (isKindIgnoringCase(s, TShapeKind::Bezier)) {
    return CubicBezierTangentAt(vecOf(s.FStartPt), vecOf(s.FBezierCp1), vecOf(s.FBezierCp2), vecOf(s.FEndPt),
                                NearestBezierParam(s, pt));
  }
  return {0, 0};
}

bool IsCrossingDirections(const Vec& a, const Vec& b)
{
  const double la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
  if (la <= kZero || lb <= kZero) return true;
  return std::fabs(a.x * b.y - a.y * b.x) / (la * lb) > kCrossingSine;
}

void SegmentSegmentIntersections(const TPointF& p1, const TPointF& p2, const TPointF& q1, const TPointF& q2,
                                 std::vector<TPointF>& out)
{
  const Vec d{double(p2.x) - p1.x, double(p2.y) - p1.y};
  const Vec e{double(q2.x) - q1.x, double(q2.y) - q1.y};
  const Vec w{double(q1.x) - p1.x, double(q1.y) - p1.y};
  const double den = d.x * e.y - d.y * e.x;
  if (std::fabs(den) <= kZero) {
    if (NearlyEqualPoints(p1, q1, kSamePoint) || NearlyEqualPoints(p1, q2, kSamePoint))
      out.push_back(p1);
    else if (NearlyEqualPoints(p2, q1, kSamePoint) || NearlyEqualPoints(p2, q2, kSamePoint))
      out.push_back(p2);
    return;
  }
  const double u = (w.x * e.y - w.y * e.x) / den;
  const double v = (w.x * d.y - w.y * d.x) / den;
  if (u >= kParamLo && u <= kParamHi && v >= kParamLo && v <= kParamHi)
    out.push_back(toPoint({p1.x + u * d.x, p1.y + u * d.y}));
}

void SegmentCircleIntersections(const TPointF& p1, const TPointF& p2, const Circle& circle, std::vector<TPointF>& out)
{
  const double r = circle.r;
  if (r <= kZero) return;
  const Vec d{double(p2.x) - p1.x, double(p2.y) - p1.y};
  const double L2 = d.x * d.x + d.y * d.y;
  const double T = kSegCircleTol * std::max(1.0, r * r);
  const Vec c = vecOf(circle.c);
  if (L2 <= kZero) {
    const double dx = p1.x - c.x, dy = p1.y - c.y;
    if (std::fabs(dx * dx + dy * dy - r * r) <= T) AddUniquePoint(out, p1, kSamePoint);
    return;
  }
  const double t0 = ((c.x - p1.x) * d.x + (c.y - p1.y) * d.y) / L2;
  const Vec F{p1.x + t0 * d.x, p1.y + t0 * d.y};
  const double h2 = (c.x - F.x) * (c.x - F.x) + (c.y - F.y) * (c.y - F.y);
  if (h2 > r * r + T) return;
  auto at = [&](double t) { return toPoint({p1.x + t * d.x, p1.y + t * d.y}); };
  auto inRange = [](double t) { return t >= kParamLo && t <= kParamHi; };
  if (std::fabs(h2 - r * r) <= T) {
    if (inRange(t0)) AddUniquePoint(out, at(t0), kSamePoint);
    return;
  }
  const double rest = r * r - h2;
  const double s = (rest < 0 ? 0.0 : std::sqrt(rest)) / std::sqrt(L2);
  if (inRange(t0 - s)) AddUniquePoint(out, at(t0 - s), kSamePoint);
  if (inRange(t0 + s)) AddUniquePoint(out, at(t0 + s), kSamePoint);
}

void CircleCircleIntersections(const Circle& a, const Circle& b, std::vector<TPointF>& out)
{
  const double r1 = a.r, r2 = b.r;
  if (r1 <= kZero || r2 <= kZero) return;
  const Vec D{double(b.c.x) - a.c.x, double(b.c.y) - a.c.y};
  const double D2 = D.x * D.x + D.y * D.y;
  if (D2 <= kZero) return;
  const double d = std::sqrt(D2);
  if (d > r1 + r2 + kCircleSlack || d < std::fabs(r1 - r2) - kCircleSlack) return;
  const double aa = (D2 + r1 * r1 - r2 * r2) / (2 * d);
  double h2 = r1 * r1 - aa * aa;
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
  AddUniquePoint(out, toPoint({M.x - h * N.x, M.y - h * N.y}), kSamePoint);
}

void AddIntersectionPoint(TIntersectionList& result, const TPointF& pt, TSK_Path* A, bool crossing, TSK_Path* B)
{
  const bool shared = A && B && IsEndPointOf(*A, pt, kSamePoint) && IsEndPointOf(*B, pt, kSamePoint);
  const bool flag = shared ? false : crossing;
  for (auto& rec : result) {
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

void keepOnArc(std::vector<TPointF>& points, TSK_Path* arc)
{
  points.erase(std::remove_if(points.begin(), points.end(), [&](const TPointF& p) { return !IsPointOnArc(p, arc); }),
               points.end());
}

bool degeneratePiece(const TPathInterval& piece)
{
  return NearlyEqualPoints(piece.St, piece.Ed, kSamePoint);
}

void IntersectLineLine(TIntersectionList& out, TSK_Path* A, TSK_Path* B)
{
  std::vector<TPointF> pts;
  SegmentSegmentIntersections(A->FStartPt, A->FEndPt, B->FStartPt, B->FEndPt, pts);
  recordCandidates(out, pts, A, B);
}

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

void IntersectBezierOther(TIntersectionList& out, TSK_Path* A, TSK_Path* B)
{
  const bool line = isKindIgnoringCase(*B, TShapeKind::Line);
  const bool arc = isKindIgnoringCase(*B, TShapeKind::Arc);
  const bool round = arc || isKindIgnoringCase(*B, TShapeKind::Ellipse);
  std::vector<TPointF> pts;
  if (line || round) {
    const TRectF boxB = B->getBoundary(false);
    const Circle circle = round ? ShapeCircle(*B) : Circle{};
    for (const auto& piece : A->getIntervalsFast(false)) {
      if (degeneratePiece(piece)) continue;
      if (!RectsOverlap(SegmentBounds(piece.St, piece.Ed), boxB, kBoxMargin)) continue;
      std::vector<TPointF> found;
      if (line)
        SegmentSegmentIntersections(piece.St, piece.Ed, B->FStartPt, B->FEndPt, found);
      else
        SegmentCircleIntersections(piece.St, piece.Ed, circle, found);
      if (arc) keepOnArc(found, B);
      pts.insert(pts.end(), found.begin(), found.end());
    }
  }
  recordCandidates(out, pts, A, B);
}

void IntersectBezierBezier(TIntersectionList& out, TSK_Path* A, TSK_Path* B)
{
  std::vector<TPointF> pts;
  const auto piecesA = A->getIntervalsFast(false);
  const auto piecesB = B->getIntervalsFast(false);
  for (const auto& pa : piecesA) {
    if (degeneratePiece(pa)) continue;
    const TRectF boxA = SegmentBounds(pa.St, pa.Ed);
    for (const auto& pb : piecesB) {
      if (degeneratePiece(pb)) continue;
      if (RectsOverlap(boxA, SegmentBounds(pb.St, pb.Ed), kBoxMargin))
        SegmentSegmentIntersections(pa.St, pa.Ed, pb.St, pb.Ed, pts);
    }
  }
  recordCandidates(out, pts, A, B);
}

} // namespace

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
  if (arc->FSweepAngle > 0) return AngleDiff360(a, a0) <= s + 1e-6;
  return AngleDiff360(a0, a) <= s + 1e-6;
}

TIntersectionList GetPathIntersections(TSK_Path* first, TSK_Path* second)
{
  TIntersectionList out;
  if (!first || !second) return out;
  if (!RectsOverlap(first->getBoundary(false), second->getBoundary(false), kBoxMargin)) return out;

  const auto is = [](TSK_Path* s, TShapeKind kind) { return isKindIgnoringCase(*s, kind); };
  const TShapeKind L = TShapeKind::Line;
  const TShapeKind E = TShapeKind::Ellipse;
  const TShapeKind A = TShapeKind::Arc;
  const TShapeKind B = TShapeKind::Bezier;
  if (is(first, L) && is(second, L))
    IntersectLineLine(out, first, second);
  else if (is(first, L) && is(second, E))
    IntersectLineCircle(out, first, second, false);
  else if (is(first, E) && is(second, L))
    IntersectLineCircle(out, second, first, false);
  else if (is(first, L) && is(second, A))
    IntersectLineCircle(out, first, second, true);
  else if (is(first, A) && is(second, L))
    IntersectLineCircle(out, second, first, true);
  else if (is(first, E) && is(second, E))
    IntersectCircles(out, first, second, false, false);
  else if (is(first, A) && is(second, E))
    IntersectCircles(out, first, second, true, false);
  else if (is(first, E) && is(second, A))
    IntersectCircles(out, second, first, true, false);
  else if (is(first, A) && is(second, A))
    IntersectCircles(out, first, second, true, true);
  else if (is(first, B) && is(second, B))
    IntersectBezierBezier(out, first, second);
  else if (is(first, B))
    IntersectBezierOther(out, first, second);
  else if (is(second, B))
    IntersectBezierOther(out, second, first);
  return out;
}
