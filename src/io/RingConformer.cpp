#include "io/RingConformer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace skivora {

namespace {

// A uniform grid over the distinct points, each cell holding the indices of its points.
class PointGrid {
public:
  explicit PointGrid(std::vector<poly::PointD> points) : m_points(std::move(points))
  {
    double minX = m_points[0].x, minY = m_points[0].y, maxX = minX, maxY = minY;
    for (const poly::PointD& p : m_points) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
    const double w = maxX - minX, h = maxY - minY;
    // About two points per cell, and never more than 2048 cells a side.
    m_cell = std::max({std::sqrt(w * h / double(m_points.size())) * 1.5, w / 2048.0, h / 2048.0, 1e-4});
    m_minX = minX;
    m_minY = minY;
    m_cols = int(w / m_cell) + 1;
    m_rows = int(h / m_cell) + 1;
    m_start.assign(size_t(m_cols) * size_t(m_rows) + 1, 0);
    for (const poly::PointD& p : m_points) ++m_start[cellIndex(p) + 1];
    for (size_t i = 1; i < m_start.size(); ++i) m_start[i] += m_start[i - 1];
    m_order.resize(m_points.size());
    std::vector<uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (size_t i = 0; i < m_points.size(); ++i) m_order[fill[cellIndex(m_points[i])]++] = uint32_t(i);
    m_stamp.assign(size_t(m_cols) * size_t(m_rows), 0);
  }

  // Calls visit for every point in the cells near the segment a–b (within margin).
  template <class Visit> void forPointsNear(const poly::PointD& a, const poly::PointD& b, double margin, Visit&& visit)
  {
    const int c0 = col(std::min(a.x, b.x) - margin), c1 = col(std::max(a.x, b.x) + margin);
    const int r0 = row(std::min(a.y, b.y) - margin), r1 = row(std::max(a.y, b.y) + margin);
    if ((int64_t(c1 - c0) + 1) * (int64_t(r1 - r0) + 1) <= 64) {
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) visitCell(c, r, visit);
      return;
    }
    // A long edge: walk along it and look at the cells around each step.
    ++m_edge;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = int(std::ceil(length / (0.5 * m_cell))) + 1;
    for (int s = 0; s <= steps; ++s) {
      const double t = double(s) / steps;
      const int c = col(a.x + (b.x - a.x) * t), r = row(a.y + (b.y - a.y) * t);
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int cc = c + dc, rr = r + dr;
          if (cc < 0 || rr < 0 || cc >= m_cols || rr >= m_rows) continue;
          uint32_t& stamp = m_stamp[size_t(rr) * size_t(m_cols) + size_t(cc)];
          if (stamp == m_edge) continue;
          stamp = m_edge;
          visitCell(cc, rr, visit);
        }
    }
  }

private:
  int col(double x) const { return std::clamp(int(std::floor((x - m_minX) / m_cell)), 0, m_cols - 1); }
  int row(double y) const { return std::clamp(int(std::floor((y - m_minY) / m_cell)), 0, m_rows - 1); }
  size_t cellIndex(const poly::PointD& p) const { return size_t(row(p.y)) * size_t(m_cols) + size_t(col(p.x)); }

  template <class Visit> void visitCell(int c, int r, Visit& visit) const
  {
    const size_t cell = size_t(r) * size_t(m_cols) + size_t(c);
    for (uint32_t i = m_start[cell]; i < m_start[cell + 1]; ++i) visit(m_points[m_order[i]]);
  }

  std::vector<poly::PointD> m_points;
  std::vector<uint32_t> m_start, m_order, m_stamp;
  double m_minX = 0, m_minY = 0, m_cell = 1;
  int m_cols = 1, m_rows = 1;
  uint32_t m_edge = 0;
};

struct OnEdge {
  double t;
  poly::PointD point;
};

} // namespace

std::vector<std::vector<size_t>> ConformRings(const std::vector<poly::PathD*>& rings)
{
  std::vector<std::vector<size_t>> own(rings.size());
  std::vector<poly::PointD> points;
  for (const poly::PathD* r : rings) points.insert(points.end(), r->begin(), r->end());
  if (points.empty()) return own;
  auto less = [](const poly::PointD& p, const poly::PointD& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
  std::sort(points.begin(), points.end(), less);
  points.erase(std::unique(points.begin(), points.end()), points.end());
  PointGrid grid(std::move(points));

  std::vector<OnEdge> hits;
  for (size_t r = 0; r < rings.size(); ++r) {
    poly::PathD* ring = rings[r];
    const size_t n = ring->size();
    if (n < 2) continue;
    poly::PathD out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      const poly::PointD a = (*ring)[i];
      const poly::PointD b = (*ring)[(i + 1) % n];
      own[r].push_back(out.size());
      out.push_back(a);
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double lengthSq = dx * dx + dy * dy;
      if (lengthSq == 0.0) continue;
      const double length = std::sqrt(lengthSq);
      hits.clear();
      grid.forPointsNear(a, b, kOnEdgeTolerance, [&](const poly::PointD& q) {
        if (q == a || q == b) return;
        const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / lengthSq;
        if (t * length <= kOnEdgeTolerance || (1.0 - t) * length <= kOnEdgeTolerance) return;
        const double ex = q.x - (a.x + dx * t), ey = q.y - (a.y + dy * t);
        if (ex * ex + ey * ey <= kOnEdgeTolerance * kOnEdgeTolerance) hits.push_back({t, q});
      });
      std::sort(hits.begin(), hits.end(), [](const OnEdge& u, const OnEdge& v) { return u.t < v.t; });
      for (const OnEdge& h : hits)
        if (!(out.back() == h.point)) out.push_back(h.point);
    }
    *ring = std::move(out);
  }
  return own;
}

} // namespace skivora
