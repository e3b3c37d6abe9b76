/*
 * Turns drawing paths into flat rings, sorts the rings into regions of one outer ring with its
 * holes, and carries rings to and from the double-precision paths of the polygon facade. A path is
 * first flattened into float rings that repeat their first point at the end; cleaning strips that
 * repeat again before rings are nested or handed to the facade. The remaining functions measure,
 * orient, rotate and resample single rings and keep no state between calls. Ring functions take
 * the edge from the last point back to the first as implied, so a ring works without a repeated
 * closing point.
 */
#include "io/PlanarRegions.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

// Rings are cleaned with this tolerance wherever they cross into the polygon facade.
constexpr float kCleanTolerance = 1e-6f;

// Gathers points into the current ring and stores that ring when a new figure starts, when the
// path closes it or when the result is taken. A figure the path never closes is therefore kept and
// closed all the same.
class PolygonCollector {
public:
  explicit PolygonCollector(float tolerance) : m_tolSq(tolerance * tolerance) {}

  void moveTo(const TPointF& p)
  {
    finish();
    m_current.push_back(p);
  }
  void appendIfFar(const TPointF& p)
  {
    // Spacing is measured from the last point kept, not the last one offered, so a run of tiny
    // steps still yields a point once they add up to the tolerance.
    if (m_current.empty() || DistSq2D(m_current.back(), p) >= m_tolSq) m_current.push_back(p);
  }
  void finish()
  {
    if (m_current.size() >= 3) {
      // Closes the ring with an exact copy of its first point, unless the path already came back
      // to within the tolerance.
      if (DistSq2D(m_current.back(), m_current.front()) > m_tolSq) m_current.push_back(m_current.front());
      // Four entries are a triangle plus its closing point. Start, one other point and a return to
      // the start make three entries enclosing no area, and are dropped.
      if (m_current.size() >= 4) m_polygons.push_back(m_current);
    }
    m_current.clear();
  }
  std::vector<TPolygon> take()
  {
    finish();
    return std::move(m_polygons);
  }

private:
  float m_tolSq;
  TPolygon m_current;
  std::vector<TPolygon> m_polygons;
};

// Weighs the four control points with the Bernstein polynomials in double and rounds once at the
// end. At t = 1 the weights are exactly 0, 0, 0 and 1, so the last piece of a curve ends on p3
// itself.
TPointF bezierPoint(const TPointF& p0, const TPointF& p1, const TPointF& p2, const TPointF& p3, double t)
{
  const double u = 1.0 - t;
  const double b0 = u * u * u, b1 = 3.0 * u * u * t, b2 = 3.0 * u * t * t, b3 = t * t * t;
  return {float(b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x), float(b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y)};
}

TPolygon convertPath(const poly::PathD& path)
{
  TPolygon out;
  out.reserve(path.size());
  for (const poly::PointD& p : path) out.push_back({float(p.x), float(p.y)});
  return out;
}

poly::PathD convertPolygon(const TPolygon& polygon)
{
  poly::PathD out;
  out.reserve(polygon.size());
  for (const TPointF& p : polygon) out.push_back({double(p.x), double(p.y)});
  return out;
}

// The edges count as inside, and Top is the smaller y, as PolygonBounds fills it.
bool inBounds(const TPointF& p, const TRectF& r)
{
  return p.x >= r.Left && p.x <= r.Right && p.y >= r.Top && p.y <= r.Bottom;
}

} // namespace

namespace {

// Flattens the path, each cubic starting at point index i in stepsOf(i) straight pieces.
template <class Steps> std::vector<TPolygon> flatten(const TPathData& path, float tolerance, Steps&& stepsOf)
{
  PolygonCollector collector(tolerance);
  TPointF last;
  const auto& points = path.points();
  for (size_t i = 0; i < points.size(); ++i) {
    const TPathPoint& pt = points[i];
    switch (pt.Kind) {
    case TPathPointKind::MoveTo:
      collector.moveTo(pt.Point);
      last = pt.Point;
      break;
    case TPathPointKind::LineTo:
      collector.appendIfFar(pt.Point);
      last = pt.Point;
      break;
    case TPathPointKind::CurveTo: {
      // A cubic takes three entries: two control points and the end point. If the path stops short
      // of that, flattening ends here and the rings gathered so far are returned, the unfinished
      // one included. The check also lets stepsOf read the entries i + 1 and i + 2.
      if (i + 2 >= points.size()) return collector.take();
      const TPointF p0 = last, p1 = pt.Point, p2 = points[i + 1].Point, p3 = points[i + 2].Point;
      // At least one piece, which also keeps the division by steps below away from zero.
      const int steps = std::max(stepsOf(i, p0), 1);
      for (int k = 1; k <= steps; ++k) collector.appendIfFar(bezierPoint(p0, p1, p2, p3, double(k) / steps));
      // The true end point is remembered even if the collector dropped it as too near, so the next
      // curve starts where the path says and no error builds up.
      last = p3;
      // Skips the second control point and the end point; the loop's own step leaves the first.
      i += 2;
      break;
    }
    case TPathPointKind::Close:
      collector.finish();
      break;
    }
  }
  return collector.take();
}

} // namespace

std::vector<TPolygon> PathDataToPolygons(const TPathData& path, int steps, float tolerance)
{
  return flatten(path, tolerance, [&](size_t, const TPointF&) { return steps; });
}

// Picks the number of pieces for each cubic so that it strays from the curve by at most share
// times the size of its figure, capped at maxSteps. Small and large copies of a shape thus get the
// same number of pieces.
std::vector<TPolygon> PathDataToPolygonsByChord(const TPathData& path, double share, int maxSteps, float tolerance)
{
  // The size of each figure: half the larger side of the box of its points, control points
  // included (for a circle drawn as four quarters, its radius).
  const auto& points = path.points();
  std::vector<double> size(points.size(), 0.0);
  for (size_t first = 0; first < points.size();) {
    // Starting one past first makes each round advance, even when the path does not begin with a
    // MoveTo.
    size_t end = first + 1;
    while (end < points.size() && points[end].Kind != TPathPointKind::MoveTo) ++end;
    TRectF box{points[first].Point.x, points[first].Point.y, points[first].Point.x, points[first].Point.y};
    for (size_t k = first; k < end; ++k) {
      box.Left = std::min(box.Left, points[k].Point.x);
      box.Top = std::min(box.Top, points[k].Point.y);
      box.Right = std::max(box.Right, points[k].Point.x);
      box.Bottom = std::max(box.Bottom, points[k].Point.y);
    }
    const double half = 0.5 * std::max(double(box.Right) - box.Left, double(box.Bottom) - box.Top);
    std::fill(size.begin() + std::ptrdiff_t(first), size.begin() + std::ptrdiff_t(end), half);
    first = end;
  }
  return flatten(path, tolerance, [&](size_t i, const TPointF& p0) {
    // n uniform pieces stray from a cubic by at most max|B''| / (8 n^2), and |B''| is at most
    // six times the larger second difference of the control points.
    const TPointF& p1 = points[i].Point;
    const TPointF& p2 = points[i + 1].Point;
    const TPointF& p3 = points[i + 2].Point;
    const double d1 = std::hypot(double(p0.x) - 2.0 * p1.x + p2.x, double(p0.y) - 2.0 * p1.y + p2.y);
    const double d2 = std::hypot(double(p1.x) - 2.0 * p2.x + p3.x, double(p1.y) - 2.0 * p2.y + p3.y);
    const double chord = share * size[i];
    // Written as a negation so that NaN lands here too; a figure without size gets the full number
    // of steps.
    if (!(chord > 0.0)) return maxSteps;
    // 0.75 is the 6 / 8 of the bound above. For a quarter circle of radius 10 and a share of
    // 0.001, the second differences are about 4.6 and the allowed distance is 0.01, so n =
    // ceil(sqrt(345)) = 19.
    const double n = std::ceil(std::sqrt(0.75 * std::max(d1, d2) / chord));
    // Compared as doubles before the cast, since a very large n would not fit an int.
    return n >= double(maxSteps) ? maxSteps : std::max(int(n), 1);
  });
}

float DistSq2D(const TPointF& a, const TPointF& b)
{
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Shoelace sum, positive for a counter-clockwise ring with y pointing up. A repeated closing point
// adds nothing to it.
double SignedArea2D(const TPolygon& polygon)
{
  if (polygon.size() < 3) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const TPointF& a = polygon[i];
    const TPointF& b = polygon[(i + 1) % polygon.size()];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return 0.5 * sum;
}

// Twice the signed area of the triangle a, b, c: zero when the three are in line, positive when
// the turn at b is to the left with y up.
double Cross2D(const TPointF& a, const TPointF& b, const TPointF& c)
{
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

void ReversePolygon(TPolygon& polygon)
{
  std::reverse(polygon.begin(), polygon.end());
}

TPolygon DropClosingDuplicate(const TPolygon& polygon, float tolerance)
{
  TPolygon out = polygon;
  if (out.size() >= 2 && DistSq2D(out.back(), out.front()) <= tolerance * tolerance) out.pop_back();
  return out;
}

// Drops points too near their predecessor, then points lying in line with their neighbours. In
// (0,0), (1,0), (2,0), (2,2) the point (1,0) goes. The result has no closing point and may hold
// fewer than three points, so callers check its size.
TPolygon CleanPolygon(const TPolygon& polygon, float tolerance)
{
  const float tolSq = tolerance * tolerance;
  TPolygon spaced;
  for (const TPointF& p : DropClosingDuplicate(polygon, tolerance))
    if (spaced.empty() || DistSq2D(spaced.back(), p) > tolSq) spaced.push_back(p);
  if (spaced.size() < 3) return spaced;
  TPolygon out;
  const size_t n = spaced.size();
  for (size_t i = 0; i < n; ++i) {
    const TPointF& prev = spaced[(i + n - 1) % n];
    const TPointF& next = spaced[(i + 1) % n];
    // Here the tolerance is compared with twice a triangle's area, not with a distance. Neighbours
    // come from the spaced ring, so dropping one point does not alter the test of the next.
    if (std::fabs(Cross2D(prev, spaced[i], next)) > tolerance) out.push_back(spaced[i]);
  }
  return out;
}

TPolygon OrientCCW(const TPolygon& polygon)
{
  TPolygon out = polygon;
  if (SignedArea2D(out) < 0.0) ReversePolygon(out);
  return out;
}

TPolygon OrientCW(const TPolygon& polygon)
{
  TPolygon out = polygon;
  if (SignedArea2D(out) > 0.0) ReversePolygon(out);
  return out;
}

bool PointInRing(const TPointF& point, const TPolygon& ring)
{
  if (ring.size() < 3) return false;
  bool inside = false;
  const double px = point.x, py = point.y;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
    // Counts the edges crossed by a ray towards larger x. Taking one end as strictly above and the
    // other as not makes a vertex at the ray's height count once where the ring passes through,
    // and skips level edges before the division.
    if ((yi > py) != (yj > py) && px < xi + (xj - xi) * (py - yi) / (yj - yi + 1e-30)) inside = !inside;
  }
  return inside;
}

// Nests rings by the even-odd rule: a ring's depth is the number of others holding its first
// point, and its parent is the smallest of those. Squares of side 10, 6 and 2 inside each other
// get depths 0, 1 and 2, giving the 10 with the 6 as its hole and the 2 as a region of its own.
// One point stands for the whole ring, so rings must not cross. Points keep their incoming
// direction.
std::vector<TPolyRegion> BuildPolyRegions(const std::vector<TPolygon>& polygons)
{
  struct Ring {
    TPolygon points;
    TRectF bounds;
    double area = 0.0;
    int depth = 0;
    int parent = -1;
  };
  std::vector<Ring> rings;
  for (const TPolygon& p : polygons) {
    TPolygon cleaned = CleanPolygon(p, kCleanTolerance);
    if (cleaned.size() < 3) continue;
    const TRectF bounds = PolygonBounds(cleaned);
    const double area = std::fabs(SignedArea2D(cleaned));
    rings.push_back({std::move(cleaned), bounds, area});
  }
  for (size_t k = 0; k < rings.size(); ++k) {
    const TPointF test = rings[k].points.front();
    double parentArea = 1e100;
    for (size_t l = 0; l < rings.size(); ++l) {
      // A point outside a ring's bounds is outside the ring by the even-odd rule as well.
      if (l == k || !inBounds(test, rings[l].bounds) || !PointInRing(test, rings[l].points)) continue;
      ++rings[k].depth;
      if (rings[l].area < parentArea) {
        parentArea = rings[l].area;
        rings[k].parent = int(l);
      }
    }
  }
  std::vector<TPolyRegion> regions;
  // Maps a ring to its region, with -1 for holes. The outer rings are all placed before the holes,
  // because a hole may come before its outer ring in the input.
  std::vector<int> regionOf(rings.size(), -1);
  for (size_t k = 0; k < rings.size(); ++k) {
    if (rings[k].depth % 2 != 0) continue;
    regionOf[k] = int(regions.size());
    regions.push_back({rings[k].points, {}});
  }
  for (size_t k = 0; k < rings.size(); ++k) {
    if (rings[k].depth % 2 == 0) continue;
    // Two equal rings can each hold the other's first point and so be each other's parent:
    // the walk ends after as many steps as there are rings.
    int ancestor = rings[k].parent;
    for (size_t steps = 0; ancestor >= 0 && rings[size_t(ancestor)].depth % 2 != 0 && steps < rings.size(); ++steps)
      ancestor = rings[size_t(ancestor)].parent;
    if (ancestor >= 0 && regionOf[size_t(ancestor)] >= 0)
      regions[size_t(regionOf[size_t(ancestor)])].Holes.push_back(rings[k].points);
  }
  return regions;
}

TRectF PolygonBounds(const TPolygon& polygon)
{
  if (polygon.empty()) return {};
  TRectF r{polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
  for (const TPointF& p : polygon) {
    r.Left = std::min(r.Left, p.x);
    r.Top = std::min(r.Top, p.y);
    r.Right = std::max(r.Right, p.x);
    r.Bottom = std::max(r.Bottom, p.y);
  }
  return r;
}

// The mean of the points, not the centre of the area: closely spaced points pull it their way, and
// a repeated closing point counts twice. A square from (0,0) to (4,4) gives (2,2), but (1.6,1.6)
// with (0,0) repeated.
TPointF PolygonCentroid(const TPolygon& polygon)
{
  if (polygon.empty()) return {};
  double x = 0.0, y = 0.0;
  for (const TPointF& p : polygon) {
    x += p.x;
    y += p.y;
  }
  return {float(x / double(polygon.size())), float(y / double(polygon.size()))};
}

// Points level in x are decided by the smaller y. An empty polygon also gives 0, so the caller
// must rule that out before using the index.
int RightmostPointIndex(const TPolygon& polygon)
{
  int best = 0;
  for (size_t i = 1; i < polygon.size(); ++i) {
    const TPointF& p = polygon[i];
    const TPointF& b = polygon[size_t(best)];
    if (p.x > b.x || (std::fabs(double(p.x) - b.x) <= 1e-12 && p.y < b.y)) best = int(i);
  }
  return best;
}

TPolygon RotateRing(const TPolygon& polygon, int start)
{
  TPolygon out;
  const size_t n = polygon.size();
  if (n == 0) return out;
  out.reserve(n);
  // Brings any start into range, negative ones included: with n = 4, a start of -1 becomes 3.
  const size_t s = size_t(((start % int(n)) + int(n)) % int(n));
  for (size_t i = 0; i < n; ++i) out.push_back(polygon[(s + i) % n]);
  return out;
}

// Looks at the corners, not at the edges between them; of equally near corners the first wins.
int NearestPointIndex(const TPointF& point, const TPolygon& polygon)
{
  int best = 0;
  float bestSq = 0.0f;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const float d = DistSq2D(point, polygon[i]);
    if (i == 0 || d < bestSq) {
      best = int(i);
      bestSq = d;
    }
  }
  return best;
}

TPolygon RotateRingToNearest(const TPointF& point, const TPolygon& polygon)
{
  if (polygon.empty()) return polygon;
  return RotateRing(polygon, NearestPointIndex(point, polygon));
}

// Places count points at equal distances along the ring, starting at its first point; other
// corners are kept only where a step happens to land on them. A square of side 3 from (0,0) with
// count 3 has steps of 4, giving (0,0), (3,1) and (1,3).
TPolygon ResampleRing(const TPolygon& polygon, int count)
{
  const size_t n = polygon.size();
  if (n < 3 || count < 3) return {};
  std::vector<double> edge(n);
  double perimeter = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const TPointF& a = polygon[i];
    const TPointF& b = polygon[(i + 1) % n];
    edge[i] = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    perimeter += edge[i];
  }
  if (perimeter < 1e-9) return {};
  TPolygon out{polygon[0]};
  const double step = perimeter / count;
  size_t e = 0;
  double walked = 0.0; // length of the edges before edge e
  for (int k = 1; k < count; ++k) {
    // Targets only grow, so the edge index and the length walked carry over from one point to the
    // next and the ring is walked once.
    const double target = k * step;
    while (e < n && target > walked + edge[e]) walked += edge[e++];
    // Rounding may put a target just past the summed edges; the last corner stands in so that the
    // result still has count points.
    if (e >= n) {
      out.push_back(polygon.back());
      continue;
    }
    const TPointF& a = polygon[e];
    const TPointF& b = polygon[(e + 1) % n];
    const double t = edge[e] < 1e-12 ? 0.0 : (target - walked) / edge[e];
    out.push_back({float(a.x + (double(b.x) - a.x) * t), float(a.y + (double(b.y) - a.y) * t)});
  }
  return out;
}

TPolyRegion MakePolyRegion(const TPolygon& outer, const std::vector<TPolygon>& holes)
{
  return {outer, holes};
}

// Cleans the rings and gives them opposite directions, the outer counter-clockwise and the holes
// clockwise; rings that clean down to fewer than three points are left out.
poly::PathsD RegionToPathsD(const TPolyRegion& region)
{
  poly::PathsD out;
  const TPolygon outer = CleanPolygon(region.Outer, kCleanTolerance);
  if (outer.size() >= 3) out.push_back(convertPolygon(OrientCCW(outer)));
  for (const TPolygon& h : region.Holes) {
    const TPolygon hole = CleanPolygon(h, kCleanTolerance);
    if (hole.size() >= 3) out.push_back(convertPolygon(OrientCW(hole)));
  }
  return out;
}

// Cleans but does not orient, and may return a path of fewer than three points.
poly::PathD PolygonToPathD(const TPolygon& polygon)
{
  return convertPolygon(CleanPolygon(polygon, kCleanTolerance));
}

TPolygon PathDToPolygon(const poly::PathD& path)
{
  return convertPath(path);
}

std::vector<TPolygon> PathsDToPolygonList(const poly::PathsD& paths)
{
  std::vector<TPolygon> out;
  out.reserve(paths.size());
  for (const poly::PathD& p : paths) out.push_back(convertPath(p));
  return out;
}

} // namespace skivora
