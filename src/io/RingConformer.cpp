/*
 * Splits ring edges at points that lie on them. The points are gathered, sorted and stripped of
 * duplicates before any ring changes, then filed in a grid so that each edge tests only those
 * nearby. Rings are rewritten in place through the given pointers, while the returned index lists
 * let the caller find the original points again.
 */
#include "io/RingConformer.h"

#include "io/CellIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace skivora {

namespace {

// The distinct points filed in a sparse grid of cells about as long as an average edge.
class PointGrid {
public:
  // bounds() reads m_points while m_cells is being built, so m_points must stay declared before
  // m_cells.
  PointGrid(std::vector<poly::PointD> points, double cell) : m_points(std::move(points)), m_cells(bounds(), cell)
  {
    for (size_t i = 0; i < m_points.size(); ++i) {
      const poly::PointD& p = m_points[i];
      m_cells.add(poly::BoundsD{p.x, p.y, p.x, p.y}, uint32_t(i));
    }
    m_cells.seal();
  }

  // Calls visit for every point in the cells near the segment a–b (within margin); a point may
  // come more than once.
  template <class Visit> void forPointsNear(const poly::PointD& a, const poly::PointD& b, double margin, Visit&& visit)
  {
    m_cells.forItemsNear(a, b, margin, [&](uint32_t i) { visit(m_points[i]); });
  }

private:
  poly::BoundsD bounds() const
  {
    poly::BoundsD b;
    b.add(m_points);
    return b;
  }

  std::vector<poly::PointD> m_points;
  poly::CellIndex m_cells;
};

struct OnEdge {
  double t;
  poly::PointD point;
};

} // namespace

std::vector<std::vector<size_t>> ConformRings(const std::vector<poly::PathD*>& rings,
                                              const std::vector<poly::PointD>* candidates)
{
  std::vector<std::vector<size_t>> own(rings.size());
  std::vector<poly::PointD> points;
  if (candidates)
    points = *candidates;
  else
    for (const poly::PathD* r : rings) points.insert(points.end(), r->begin(), r->end());
  // With nothing to insert, each point keeps its own position.
  if (points.empty()) {
    for (size_t r = 0; r < rings.size(); ++r) {
      own[r].resize(rings[r]->size());
      for (size_t i = 0; i < own[r].size(); ++i) own[r][i] = i;
    }
    return own;
  }
  // Ordering by x, then y puts equal points side by side, as std::unique needs.
  auto less = [](const poly::PointD& p, const poly::PointD& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
  std::sort(points.begin(), points.end(), less);
  points.erase(std::unique(points.begin(), points.end()), points.end());
  size_t edges = 0;
  double length = 0.0;
  for (const poly::PathD* r : rings)
    for (size_t i = 0; i < r->size(); ++i) {
      const poly::PointD& a = (*r)[i];
      const poly::PointD& b = (*r)[(i + 1) % r->size()];
      length += std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      ++edges;
    }
  // The lower limit of four tolerances keeps the cell size above zero when all edges are tiny or
  // have no length.
  PointGrid grid(std::move(points), std::max(edges > 0 ? length / double(edges) : 1.0, 4.0 * kOnEdgeTolerance));

  // A ring is copied only when a point is added to it: most rings, a cap piece's, gain none.
  std::vector<OnEdge> hits;
  poly::PathD out;
  for (size_t r = 0; r < rings.size(); ++r) {
    poly::PathD* ring = rings[r];
    const size_t n = ring->size();
    if (n < 2) continue;
    bool changed = false;
    own[r].resize(n);
    for (size_t i = 0; i < n; ++i) {
      const poly::PointD a = (*ring)[i];
      const poly::PointD b = (*ring)[(i + 1) % n];
      // Taken before the point is appended, so it is the point's final index. If a ring of 4 gains
      // one point on its second edge, the list is 0, 1, 3, 4.
      own[r][i] = changed ? out.size() : i;
      if (changed) out.push_back(a);
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double lengthSq = dx * dx + dy * dy;
      if (lengthSq == 0.0) continue;
      const double length = std::sqrt(lengthSq);
      hits.clear();
      grid.forPointsNear(a, b, kOnEdgeTolerance, [&](const poly::PointD& q) {
        if (q == a || q == b) return;
        const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / lengthSq;
        // t runs from 0 at a to 1 at b; times the length it is the distance from an end in
        // millimetres, so the tolerance is the same for short and long edges.
        if (t * length <= kOnEdgeTolerance || (1.0 - t) * length <= kOnEdgeTolerance) return;
        const double ex = q.x - (a.x + dx * t), ey = q.y - (a.y + dy * t);
        if (ex * ex + ey * ey <= kOnEdgeTolerance * kOnEdgeTolerance) hits.push_back({t, q});
      });
      if (hits.empty()) continue;
      if (!changed) {
        changed = true;
        out.clear();
        out.reserve(n + hits.size());
        // Catches up with the points passed so far, including a, which was not appended while the
        // ring was unchanged.
        out.insert(out.end(), ring->begin(), ring->begin() + std::ptrdiff_t(i + 1));
      }
      std::sort(hits.begin(), hits.end(), [](const OnEdge& u, const OnEdge& v) { return u.t < v.t; });
      for (const OnEdge& h : hits)
        if (!(out.back() == h.point)) out.push_back(h.point);
    }
    if (changed) std::swap(*ring, out);
  }
  return own;
}

} // namespace skivora
