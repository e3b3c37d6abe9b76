#include "io/RingSplit.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

constexpr double kGrid = 1e6;

struct Cut {
  bool alongX; // true: the line x = value
  double value;
};

double along(const poly::PointD& p, bool alongX)
{
  return alongX ? p.x : p.y;
}

} // namespace

std::optional<std::vector<poly::PolygonD>> SplitRing(const poly::PathD& ring, bool alongX, double value)
{
  return SplitRings({ring}, alongX, value);
}

std::optional<std::vector<poly::PolygonD>> SplitRings(const poly::PathsD& rings, bool alongX, double value)
{
  const Cut cut{alongX, value};
  poly::PathD path;              // the rings, one after the other, with their crossing points
  std::vector<int> crossingAt;   // per point of path: its crossing's index, or -1
  std::vector<size_t> crossings; // per crossing: its position in path
  std::vector<size_t> following; // per point of path: the next point of its ring
  for (const poly::PathD& ring : rings) {
    const size_t n = ring.size();
    const size_t first = path.size();
    for (size_t i = 0; i < n; ++i) {
      const poly::PointD& a = ring[i];
      const poly::PointD& b = ring[(i + 1) % n];
      path.push_back(a);
      crossingAt.push_back(-1);
      following.push_back(path.size());
      const double da = along(a, cut.alongX) - cut.value, db = along(b, cut.alongX) - cut.value;
      if ((da < 0.0) == (db < 0.0)) continue;
      const double t = da / (da - db);
      const double across = cut.alongX ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
      const double onGrid = std::round(across * kGrid) / kGrid;
      path.push_back(cut.alongX ? poly::PointD{cut.value, onGrid} : poly::PointD{onGrid, cut.value});
      crossingAt.push_back(int(crossings.size()));
      crossings.push_back(path.size() - 1);
      following.push_back(path.size());
    }
    if (path.size() > first) following.back() = first;
  }
  if (crossings.size() < 2 || crossings.size() % 2 != 0) return std::nullopt;
  auto acrossOf = [&](size_t c) { return along(path[crossings[c]], !cut.alongX); };
  std::vector<size_t> order(crossings.size());
  for (size_t c = 0; c < order.size(); ++c) order[c] = c;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return acrossOf(a) < acrossOf(b); });
  std::vector<size_t> partner(crossings.size());
  for (size_t k = 0; k < order.size(); k += 2) {
    if (acrossOf(order[k]) == acrossOf(order[k + 1]) ||
        (k + 2 < order.size() && acrossOf(order[k + 1]) == acrossOf(order[k + 2])))
      return std::nullopt;
    partner[order[k]] = order[k + 1];
    partner[order[k + 1]] = order[k];
  }

  std::vector<poly::PolygonD> out;
  std::vector<bool> used(path.size(), false);
  const size_t m = path.size();
  for (bool lowSide : {true, false}) {
    for (size_t start = 0; start < m; ++start) {
      if (used[start] || crossingAt[start] >= 0) continue;
      if ((along(path[start], cut.alongX) < cut.value) != lowSide) continue;
      poly::PathD half;
      size_t p = start;
      // Each step takes a point of the ring on this side, or a crossing and the stretch of the
      // line to its partner; the walk ends back at the start, after at most every point once.
      for (size_t steps = 0; steps <= m; ++steps) {
        used[p] = true;
        half.push_back(path[p]);
        if (crossingAt[p] >= 0) {
          p = crossings[partner[size_t(crossingAt[p])]];
          used[p] = true;
          half.push_back(path[p]);
        }
        p = following[p];
        if (p == start) break;
      }
      if (p != start) return std::nullopt;
      out.push_back({std::move(half), {}});
    }
  }
  return out;
}

} // namespace skivora
