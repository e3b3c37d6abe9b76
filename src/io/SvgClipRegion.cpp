/*
 * Cuts drawing paths of lines and cubic curves to the area enclosed by a set of rings, keeping
 * curves as curves. The constructor turns the rings into numbered edges in a grid index. cut()
 * breaks each subpath into segments, collects with crossings() the parameters where a segment
 * meets an edge, and keeps the stretches between them whose midpoint passes contains() or
 * onEdge(). contains() and crossings() both fill m_scratch although they are const, so two calls
 * on one region must not overlap in time.
 */
#include "io/SvgClipRegion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace skivora {
namespace {

using poly::BoundsD;
using poly::PointD;

double cross(PointD a, PointD b)
{
  return a.x * b.y - a.y * b.x;
}
PointD minus(PointD a, PointD b)
{
  return {a.x - b.x, a.y - b.y};
}
// Exact at its ends, so that pieces cut from neighbouring segments meet point for point.
PointD lerp(PointD a, PointD b, double t)
{
  if (t == 0.0) return a;
  if (t == 1.0) return b;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
PointD pointOf(TPointF p)
{
  return {double(p.x), double(p.y)};
}
TPointF pointF(PointD p)
{
  return {float(p.x), float(p.y)};
}

using Cubic = std::array<PointD, 4>;

// Three rounds of lerp, so t = 0 and t = 1 give the curve's end points exactly. For x values 0, 0,
// 1, 1 at t = 0.5 the rounds give 0, 0.5, 1, then 0.25, 0.75, then 0.5.
PointD cubicAt(const Cubic& c, double t)
{
  const PointD ab = lerp(c[0], c[1], t), bc = lerp(c[1], c[2], t), cd = lerp(c[2], c[3], t);
  return lerp(lerp(ab, bc, t), lerp(bc, cd, t), t);
}

// The part of the curve from t = 0 to t: its first half of de Casteljau's split.
Cubic cubicUpTo(const Cubic& c, double t)
{
  const PointD ab = lerp(c[0], c[1], t), bc = lerp(c[1], c[2], t), cd = lerp(c[2], c[3], t);
  const PointD abc = lerp(ab, bc, t), bcd = lerp(bc, cd, t);
  return {c[0], ab, abc, lerp(abc, bcd, t)};
}
// The part of the curve from t to 1.
Cubic cubicFrom(const Cubic& c, double t)
{
  const PointD ab = lerp(c[0], c[1], t), bc = lerp(c[1], c[2], t), cd = lerp(c[2], c[3], t);
  const PointD abc = lerp(ab, bc, t), bcd = lerp(bc, cd, t);
  return {lerp(abc, bcd, t), bcd, cd, c[3]};
}
// Cuts off the tail first, which stretches the parameter: the old ta lies at ta / tb on the head.
// From 0.25 to 0.5 the head covers 0 to 0.5 and is cut again at 0.5. With tb = 0 the head is
// already a single point, and the division is skipped.
Cubic cubicBetween(const Cubic& c, double ta, double tb)
{
  const Cubic head = cubicUpTo(c, tb);
  return tb > 0.0 ? cubicFrom(head, ta / tb) : head;
}

BoundsD boundsOfRings(const poly::PathsD& rings)
{
  return poly::BoundsOf(rings);
}

// About as many cells as edges, so that a cell holds a few.
double cellFor(const BoundsD& bounds, size_t edges)
{
  if (bounds.minX > bounds.maxX) return 1.0;
  const double side = std::max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY);
  // A region 100 wide with 400 edges gets cells of 100 / 20 = 5, so 20 by 20 of them. The lower
  // limit keeps the size above zero when all points coincide.
  return std::max(side / std::max(1.0, std::sqrt(double(edges))), 1e-9);
}

size_t edgeCount(const poly::PathsD& rings)
{
  size_t n = 0;
  for (const poly::PathD& r : rings) n += r.size();
  return n;
}

// The segment p–q cut to the box (grown by a margin); false when it misses the box.
bool clipToBox(PointD& p, PointD& q, const BoundsD& box)
{
  // The margin grows with the coordinates, so that rounding does not lose a segment running
  // exactly on the box's border.
  const double margin =
      1e-9 * std::max({1.0, std::fabs(box.maxX), std::fabs(box.maxY), std::fabs(box.minX), std::fabs(box.minY)});
  double t0 = 0.0, t1 = 1.0;
  const double d[2] = {q.x - p.x, q.y - p.y};
  const double lo[2] = {box.minX - margin, box.minY - margin}, hi[2] = {box.maxX + margin, box.maxY + margin};
  const double s[2] = {p.x, p.y};
  for (int axis = 0; axis < 2; ++axis) {
    // A segment parallel to the box's sides on this axis would divide by zero; it only has to lie
    // between them.
    if (d[axis] == 0.0) {
      if (s[axis] < lo[axis] || s[axis] > hi[axis]) return false;
      continue;
    }
    double a = (lo[axis] - s[axis]) / d[axis], b = (hi[axis] - s[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    // Each axis narrows the range that is inside. From x = -10 to x = 30 against a box of 0 to 10,
    // t runs from 0.25 to 0.5, margin aside. p and q change only when a range is left after both
    // axes.
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  const PointD from = lerp(p, q, t0), to = lerp(p, q, t1);
  p = from;
  q = to;
  return true;
}

// Pieces of a curve checked against the edges: enough that each stays close to the curve.
int piecesOf(const Cubic& c, double extent)
{
  // The control polygon is never shorter than the curve. The gap between a curve and its chords
  // shrinks with the square of their number, hence the root: length 100 at extent 100 has a
  // tolerance of 0.01 and gives 100 pieces.
  const double length = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y) + std::hypot(c[2].x - c[1].x, c[2].y - c[1].y) +
                        std::hypot(c[3].x - c[2].x, c[3].y - c[2].y);
  const double tolerance = std::max(extent * 1e-4, 1e-9);
  const double n = std::ceil(std::sqrt(length / tolerance));
  return int(std::clamp(std::isfinite(n) ? n : 256.0, 4.0, 256.0));
}

} // namespace

// Members are initialised in the order the class declares them, so m_rings must stay declared
// before m_bounds, and m_bounds before m_index.
SvgClipRegion::SvgClipRegion(poly::PathsD rings)
    : m_rings(std::move(rings)), m_bounds(boundsOfRings(m_rings)),
      m_index(m_bounds, cellFor(m_bounds, edgeCount(m_rings)))
{
  for (const poly::PathD& ring : m_rings) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const Edge e{ring[i], ring[(i + 1) % ring.size()]};
      // A repeated point, or a ring that ends on its own first point, gives an edge without length
      // or direction.
      if (e.a == e.b) continue;
      // The number stored is the edge's coming position in m_edges, so this has to run before the
      // push_back.
      m_index.addSegment(e.a, e.b, 0.0, uint32_t(m_edges.size()));
      m_edges.push_back(e);
    }
  }
  m_index.seal();
}

// Even-odd test: counts the edges crossed by a level ray from the point to the right end of the
// bounds. Ring direction does not matter, and a ring within a ring is a hole.
bool SvgClipRegion::contains(TPointF point) const
{
  const PointD p = pointOf(point);
  if (!m_bounds.contains(p)) return false;
  BoundsD ray;
  ray.minX = p.x;
  ray.maxX = m_bounds.maxX;
  ray.minY = ray.maxY = p.y;
  std::vector<uint32_t>& near = m_scratch;
  near.clear();
  m_index.forItemsIn(ray, [&near](uint32_t e) { near.push_back(e); });
  // An edge listed twice would flip the answer back, so each may count only once.
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  bool inside = false;
  for (const uint32_t i : near) {
    const Edge& e = m_edges[i];
    // One end must be above the ray and the other at or below it. With the ray at y = 5, edges 0
    // to 5 and 5 to 10 count once together, not twice at their shared corner. Level edges drop out
    // here too, so the division below is never by zero.
    if ((e.a.y > p.y) == (e.b.y > p.y)) continue;
    const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
    if (x > p.x) inside = !inside;
  }
  return inside;
}

bool SvgClipRegion::nearEdge(const std::array<poly::PointD, 4>& c) const
{
  // A cubic stays within the box of its control points, so a miss here is certain, while a hit
  // only costs a search for crossings.
  const BoundsD box = poly::BoundsOf(poly::PathD(c.begin(), c.end()));
  if (!box.meets(m_bounds)) return false;
  // A box over many cells is simply taken as near.
  if (m_index.cellCount(box) > 16) return true;
  bool near = false;
  m_index.forItemsIn(box, [&](uint32_t e) {
    if (near) return;
    const Edge& edge = m_edges[e];
    near = std::min(edge.a.x, edge.b.x) <= box.maxX && std::max(edge.a.x, edge.b.x) >= box.minX &&
           std::min(edge.a.y, edge.b.y) <= box.maxY && std::max(edge.a.y, edge.b.y) >= box.minY;
  });
  return near;
}

bool SvgClipRegion::onEdge(PointD p, double reach) const
{
  bool on = false;
  m_index.forItemsNear(p, p, reach, [&](uint32_t i) {
    if (on) return;
    const Edge& e = m_edges[i];
    const PointD d = minus(e.b, e.a);
    const double length = d.x * d.x + d.y * d.y;
    const PointD ap = minus(p, e.a);
    // The nearest point of the edge: the projection of p, held between the two ends.
    const double t = length > 0.0 ? std::clamp((ap.x * d.x + ap.y * d.y) / length, 0.0, 1.0) : 0.0;
    on = std::hypot(ap.x - t * d.x, ap.y - t * d.y) <= reach;
  });
  return on;
}

// Appends the crossings of the piece p–q, which covers t0 to t1 of its segment, as parameters of
// the whole segment. They come unsorted and may repeat where the piece runs through a corner of
// the clip.
void SvgClipRegion::crossings(PointD p, PointD q, double t0, double t1, std::vector<double>& out) const
{
  PointD from = p, to = q;
  // The shortened copy only limits the index search; s below is still measured along the full p–q.
  if (!clipToBox(from, to, m_bounds)) return;
  const PointD d = minus(q, p);
  std::vector<uint32_t>& near = m_scratch;
  near.clear();
  m_index.forItemsNear(from, to, 0.0, [&near](uint32_t e) { near.push_back(e); });
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  for (const uint32_t i : near) {
    const Edge& e = m_edges[i];
    const PointD f = minus(e.b, e.a);
    const double denominator = cross(d, f);
    if (denominator == 0.0) continue; // along the edge: it neither enters nor leaves there
    const PointD ap = minus(e.a, p);
    const double s = cross(ap, f) / denominator;
    const double u = cross(ap, d) / denominator;
    if (s < 0.0 || s > 1.0 || u < 0.0 || u > 1.0) continue;
    // With a piece from 0.25 to 0.5 and s = 0.4, t is 0.35. The ends 0 and 1 are left out because
    // cut() adds them itself.
    const double t = t0 + s * (t1 - t0);
    if (t > 0.0 && t < 1.0) out.push_back(t);
  }
}

SvgClipRegion::Cut SvgClipRegion::cut(const TPathData& path) const
{
  // Within this part of the clip's size a piece lies on its edge: the clip and the shapes reach
  // drawing coordinates through different float steps.
  constexpr double kEdgeReach = 1e-6;
  Cut result;
  result.whole = true;
  const double extent =
      m_bounds.minX > m_bounds.maxX ? 1.0 : std::max(m_bounds.maxX - m_bounds.minX, m_bounds.maxY - m_bounds.minY);
  TPointF pen;
  bool penSet = false;
  // Appends one kept piece: a line (two points) or a curve (four).
  const auto emit = [&](const PointD* points, bool curve) {
    const TPointF start = pointF(points[0]);
    // Stretches that follow on from each other stay in one subpath; a new move is written only
    // after a gap.
    if (!penSet || !(pen == start)) result.data.MoveTo(start);
    if (curve) {
      result.data.CurveTo(pointF(points[1]), pointF(points[2]), pointF(points[3]));
      pen = pointF(points[3]);
    } else {
      result.data.LineTo(pointF(points[1]));
      pen = pointF(points[1]);
    }
    penSet = true;
  };

  const std::vector<TPathPoint>& points = path.points();
  std::vector<double> ts;
  size_t i = 0;
  while (i < points.size()) {
    // One subpath: from its move up to the next.
    const size_t first = i;
    size_t end = i + 1;
    while (end < points.size() && points[end].Kind != TPathPointKind::MoveTo) ++end;
    struct Segment {
      Cubic c; // a line has its ends in c[0] and c[3]
      bool curve = false;
    };
    std::vector<Segment> segments;
    PointD start = pointOf(points[first].Point), current = start;
    for (size_t k = first + (points[first].Kind == TPathPointKind::MoveTo ? 1 : 0); k < end; ++k) {
      const TPathPoint& pt = points[k];
      if (pt.Kind == TPathPointKind::CurveTo && k + 2 < end) {
        const Cubic c{current, pointOf(pt.Point), pointOf(points[k + 1].Point), pointOf(points[k + 2].Point)};
        segments.push_back({c, true});
        current = c[3];
        k += 2;
      } else if (pt.Kind == TPathPointKind::Close) {
        // Closing becomes an ordinary line back to the start, so that it can be cut like the
        // others.
        if (!(current == start)) segments.push_back({{current, current, start, start}, false});
        current = start;
      } else {
        const PointD to = pointOf(pt.Point);
        segments.push_back({{current, current, to, to}, false});
        current = to;
      }
    }
    // The kept stretches of every segment, as parameter ranges.
    if (segments.empty()) { // a move alone draws nothing
      i = end;
      continue;
    }
    std::vector<std::vector<std::pair<double, double>>> kept(segments.size());
    bool subpathWhole = true;
    for (size_t s = 0; s < segments.size(); ++s) {
      const Segment& seg = segments[s];
      ts.clear();
      if (!nearEdge(seg.c)) {
        // No edge comes near: the segment lies inside or outside whole.
      } else if (seg.curve) {
        const int n = piecesOf(seg.c, extent);
        PointD prev = seg.c[0];
        for (int k = 1; k <= n; ++k) {
          const double t = double(k) / n;
          // The last piece ends on the stored end point, free of rounding in the evaluation.
          const PointD next = k == n ? seg.c[3] : cubicAt(seg.c, t);
          crossings(prev, next, double(k - 1) / n, t, ts);
          prev = next;
        }
      } else {
        crossings(seg.c[0], seg.c[3], 0.0, 1.0, ts);
      }
      std::sort(ts.begin(), ts.end());
      // Crossings at 0.3 and 0.7 make the stretches 0–0.3, 0.3–0.7 and 0.7–1, judged at 0.15, 0.5
      // and 0.85. Nothing is crossed within a stretch, so its middle speaks for all of it.
      ts.insert(ts.begin(), 0.0);
      ts.push_back(1.0);
      for (size_t k = 0; k + 1 < ts.size(); ++k) {
        const double ta = ts[k], tb = ts[k + 1];
        if (tb - ta < 1e-9 && !(ta == 0.0 && tb == 1.0)) continue;
        const double mid = (ta + tb) / 2.0;
        const PointD at = seg.curve ? cubicAt(seg.c, mid) : lerp(seg.c[0], seg.c[3], mid);
        // A piece along the clip's edge shows as the renderer's stroke over the edge does.
        if (contains(pointF(at)) || onEdge(at, extent * kEdgeReach)) kept[s].emplace_back(ta, tb);
      }
      // A segment kept on both sides of a crossing has two ranges, so its subpath is written piece
      // by piece as well.
      if (kept[s].size() != 1 || kept[s][0] != std::pair{0.0, 1.0}) subpathWhole = false;
    }
    if (subpathWhole) {
      // An uncut subpath is copied from its own points, which preserves its ClosePath and its
      // exact coordinates.
      for (size_t k = first; k < end; ++k) {
        switch (points[k].Kind) {
        case TPathPointKind::MoveTo:
          result.data.MoveTo(points[k].Point);
          break;
        case TPathPointKind::LineTo:
          result.data.LineTo(points[k].Point);
          break;
        case TPathPointKind::Close:
          result.data.ClosePath();
          break;
        case TPathPointKind::CurveTo:
          if (k + 2 < end) {
            result.data.CurveTo(points[k].Point, points[k + 1].Point, points[k + 2].Point);
            k += 2;
          }
          break;
        }
      }
      penSet = false;
    } else {
      result.whole = false;
      // Ranges are written in drawing order, on which emit() relies to join them. No ClosePath is
      // written, since it would draw a line across the part cut away.
      for (size_t s = 0; s < segments.size(); ++s) {
        for (const auto& [ta, tb] : kept[s]) {
          if (segments[s].curve) {
            const Cubic part = cubicBetween(segments[s].c, ta, tb);
            emit(part.data(), true);
          } else {
            const PointD line[2] = {lerp(segments[s].c[0], segments[s].c[3], ta),
                                    lerp(segments[s].c[0], segments[s].c[3], tb)};
            emit(line, false);
          }
        }
      }
      // Forgetting the pen makes the next subpath begin with its own move, even if it starts where
      // this one ended.
      penSet = false;
    }
    i = end;
  }
  return result;
}

} // namespace skivora
