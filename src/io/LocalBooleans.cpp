#include "io/LocalBooleans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace skivora::poly {

namespace {

constexpr int kGridPrecision = 6;

bool pointInRing(const PointD& p, const PathD& ring)
{
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const PointD& a = ring[i];
    const PointD& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

class DisjointSets {
public:
  explicit DisjointSets(size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), size_t(0)); }
  size_t find(size_t x)
  {
    while (m_parent[x] != x) x = m_parent[x] = m_parent[m_parent[x]];
    return x;
  }
  void unite(size_t a, size_t b) { m_parent[find(a)] = find(b); }

private:
  std::vector<size_t> m_parent;
};

// Groups the rings whose edges share a cell of a uniform grid: rings of different groups can
// neither cross nor touch.
std::vector<std::vector<size_t>> meetingGroups(const PathsD& rings)
{
  const BoundsD all = BoundsOf(rings);
  size_t edges = 0;
  for (const PathD& r : rings) edges += r.size();
  const double w = all.maxX - all.minX, h = all.maxY - all.minY;
  const double cell = std::max({std::sqrt(w * h / double(edges)), w / 2048.0, h / 2048.0, 1e-6});
  const int cols = int(w / cell) + 1, rows = int(h / cell) + 1;
  auto col = [&](double x) { return std::clamp(int(std::floor((x - all.minX) / cell)), 0, cols - 1); };
  auto row = [&](double y) { return std::clamp(int(std::floor((y - all.minY) / cell)), 0, rows - 1); };

  std::vector<int32_t> owner(size_t(cols) * size_t(rows), -1);
  DisjointSets sets(rings.size());
  auto mark = [&](int c, int r, size_t ring) {
    int32_t& o = owner[size_t(r) * size_t(cols) + size_t(c)];
    if (o < 0)
      o = int32_t(ring);
    else if (size_t(o) != ring)
      sets.unite(size_t(o), ring);
  };
  for (size_t k = 0; k < rings.size(); ++k) {
    const PathD& ring = rings[k];
    for (size_t i = 0; i < ring.size(); ++i) {
      const PointD& a = ring[i];
      const PointD& b = ring[(i + 1) % ring.size()];
      const int c0 = col(std::min(a.x, b.x)), c1 = col(std::max(a.x, b.x));
      const int r0 = row(std::min(a.y, b.y)), r1 = row(std::max(a.y, b.y));
      if ((int64_t(c1 - c0) + 1) * (int64_t(r1 - r0) + 1) <= 1024) {
        for (int r = r0; r <= r1; ++r)
          for (int c = c0; c <= c1; ++c) mark(c, r, k);
        continue;
      }
      // A long slanted edge: the cells along it and their neighbours.
      const int steps = int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / (0.5 * cell))) + 1;
      for (int s = 0; s <= steps; ++s) {
        const double t = double(s) / steps;
        const int c = col(a.x + (b.x - a.x) * t), r = row(a.y + (b.y - a.y) * t);
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc)
            if (c + dc >= 0 && c + dc < cols && r + dr >= 0 && r + dr < rows) mark(c + dc, r + dr, k);
      }
    }
  }
  std::vector<std::vector<size_t>> groups;
  std::vector<int32_t> groupOf(rings.size(), -1);
  for (size_t k = 0; k < rings.size(); ++k) {
    const size_t root = sets.find(k);
    if (groupOf[root] < 0) {
      groupOf[root] = int32_t(groups.size());
      groups.emplace_back();
    }
    groups[size_t(groupOf[root])].push_back(k);
  }
  return groups;
}

void appendRings(PathsD& out, const std::vector<PolygonD>& polygons)
{
  for (const PolygonD& p : polygons) {
    out.push_back(p.outer);
    out.insert(out.end(), p.holes.begin(), p.holes.end());
  }
}

} // namespace

std::vector<PolygonD> NestEvenOdd(PathsD rings)
{
  std::erase_if(rings, [](const PathD& r) { return r.size() < 3 || SignedArea(r) == 0.0; });
  const size_t n = rings.size();
  std::vector<double> area(n);
  std::vector<BoundsD> bounds(n);
  for (size_t k = 0; k < n; ++k) {
    area[k] = std::fabs(SignedArea(rings[k]));
    bounds[k] = BoundsOf(rings[k]);
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area[a] > area[b]; });

  // A ring lies inside only larger rings; the smallest of those around it is its parent. Rings
  // may touch at a point (a strictly simple result splits where it touches itself), so the
  // probe is the middle of an edge, which lies on no other ring.
  std::vector<int> depth(n, 0), parent(n, -1);
  for (size_t p = 0; p < n; ++p) {
    const size_t k = order[p];
    const PointD probe{0.5 * (rings[k][0].x + rings[k][1].x), 0.5 * (rings[k][0].y + rings[k][1].y)};
    for (size_t q = p; q-- > 0;) {
      const size_t c = order[q];
      if (bounds[c].contains(probe) && pointInRing(probe, rings[c])) {
        parent[k] = int(c);
        depth[k] = depth[c] + 1;
        break;
      }
    }
  }
  std::vector<PolygonD> out;
  std::vector<int> polygonOf(n, -1);
  for (size_t k : order) {
    if (depth[k] % 2 != 0) continue;
    if (SignedArea(rings[k]) < 0.0) std::reverse(rings[k].begin(), rings[k].end());
    polygonOf[k] = int(out.size());
    out.push_back({std::move(rings[k]), {}});
  }
  for (size_t k : order) {
    if (depth[k] % 2 == 0) continue;
    if (SignedArea(rings[k]) > 0.0) std::reverse(rings[k].begin(), rings[k].end());
    out[size_t(polygonOf[size_t(parent[k])])].holes.push_back(std::move(rings[k]));
  }
  return out;
}

std::vector<PolygonD> UnionEvenOddLocal(const PathsD& input, size_t firstKnownSimple)
{
  PathsD rings;
  std::vector<bool> known;
  for (size_t k = 0; k < input.size(); ++k)
    if (input[k].size() >= 3) {
      rings.push_back(input[k]);
      known.push_back(k >= firstKnownSimple);
    }
  if (rings.empty()) return {};
  PathsD simple;
  for (const std::vector<size_t>& group : meetingGroups(rings)) {
    if (group.size() == 1 && known[group[0]]) {
      simple.push_back(rings[group[0]]);
      continue;
    }
    PathsD members;
    for (size_t k : group) members.push_back(rings[k]);
    appendRings(simple, Union(members, FillRule::EvenOdd, kGridPrecision));
  }
  return NestEvenOdd(std::move(simple));
}

std::vector<PolygonD> IntersectLocal(const std::vector<PolygonD>& polygons, const PathsD& clip)
{
  if (clip.empty() || polygons.empty()) return {};
  const BoundsD area = BoundsOf(clip);
  PathsD near;
  for (const PathD& r : PolygonsToPaths(polygons))
    if (r.size() >= 3 && BoundsOf(r).meets(area)) near.push_back(r);
  if (near.empty()) return {};
  return Intersect(near, clip, FillRule::EvenOdd, kGridPrecision);
}

std::vector<PolygonD> DifferenceLocal(const std::vector<PolygonD>& polygons, const PathsD& clip)
{
  if (clip.empty() || polygons.empty()) return polygons;
  const BoundsD area = BoundsOf(clip);
  PathsD near, far;
  for (const PathD& r : PolygonsToPaths(polygons))
    if (r.size() >= 3) (BoundsOf(r).meets(area) ? near : far).push_back(r);
  if (near.empty()) return polygons;
  // Rings whose bounds miss the clip's neither cross it nor hold any of it: the difference
  // is theirs unchanged beside the difference of the rest.
  appendRings(far, Difference(near, clip, FillRule::EvenOdd, kGridPrecision));
  return NestEvenOdd(std::move(far));
}

namespace {

// The cutters (counter-clockwise) with those that meet merged into their union: outlines with
// holes that neither cross nor touch one another.
std::vector<PolygonD> mergedCuts(PathsD cutters)
{
  std::vector<PolygonD> cuts;
  for (const std::vector<size_t>& group : meetingGroups(cutters)) {
    if (group.size() == 1) {
      cuts.push_back({std::move(cutters[group[0]]), {}});
      continue;
    }
    PathsD members;
    for (size_t k : group) members.push_back(std::move(cutters[k]));
    for (PolygonD& p : Union(members, FillRule::NonZero, kGridPrecision)) cuts.push_back(std::move(p));
  }
  return cuts;
}

bool inPolygon(const PointD& p, const PolygonD& polygon)
{
  if (!pointInRing(p, polygon.outer)) return false;
  for (const PathD& h : polygon.holes)
    if (pointInRing(p, h)) return false;
  return true;
}

} // namespace

std::vector<PolygonD> CutOutLocal(const std::vector<PolygonD>& polygons, PathsD cutters)
{
  std::erase_if(cutters, [](const PathD& r) { return r.size() < 3 || SignedArea(r) == 0.0; });
  if (cutters.empty() || polygons.empty()) return polygons;
  std::vector<BoundsD> cutterBounds;
  for (PathD& c : cutters) {
    if (SignedArea(c) < 0.0) std::reverse(c.begin(), c.end());
    cutterBounds.push_back(BoundsOf(c));
  }
  std::vector<PolygonD> out;
  for (const PolygonD& polygon : polygons) {
    // The polygon's own holes cut it like the cutters do: its material is the outer ring less
    // the union of both.
    const BoundsD area = BoundsOf(polygon.outer);
    PathsD near;
    for (size_t k = 0; k < cutters.size(); ++k)
      if (cutterBounds[k].meets(area)) near.push_back(cutters[k]);
    if (near.empty()) {
      out.push_back(polygon);
      continue;
    }
    for (PathD h : polygon.holes) {
      if (SignedArea(h) < 0.0) std::reverse(h.begin(), h.end());
      near.push_back(std::move(h));
    }
    const std::vector<PolygonD> cuts = mergedCuts(std::move(near));

    // Only the cuts that meet the outer ring go to the library with it.
    PathsD rings{polygon.outer};
    std::vector<size_t> cutOf{0};
    for (size_t c = 0; c < cuts.size(); ++c) {
      rings.push_back(cuts[c].outer);
      cutOf.push_back(c);
      for (const PathD& h : cuts[c].holes) {
        rings.push_back(h);
        cutOf.push_back(c);
      }
    }
    std::vector<bool> meetsOuter(cuts.size(), false);
    for (const std::vector<size_t>& group : meetingGroups(rings))
      if (std::find(group.begin(), group.end(), size_t(0)) != group.end())
        for (size_t k : group)
          if (k != 0) meetsOuter[cutOf[k]] = true;
    PathsD clip;
    for (size_t c = 0; c < cuts.size(); ++c)
      if (meetsOuter[c]) {
        clip.push_back(cuts[c].outer);
        clip.insert(clip.end(), cuts[c].holes.begin(), cuts[c].holes.end());
      }
    PathsD kept;
    if (clip.empty())
      kept.push_back(polygon.outer);
    else
      appendRings(kept, Difference({polygon.outer}, clip, FillRule::EvenOdd, kGridPrecision));

    // Any other cut lies wholly inside the outer ring or wholly outside it; inside, it is a
    // hole (its own holes islands) unless another cut already took the material it lies in.
    std::vector<BoundsD> cutBounds;
    for (const PolygonD& c : cuts) cutBounds.push_back(BoundsOf(c.outer));
    for (size_t c = 0; c < cuts.size(); ++c) {
      if (meetsOuter[c]) continue;
      const PointD& probe = cuts[c].outer[0];
      if (!pointInRing(probe, polygon.outer)) continue;
      bool taken = false;
      for (size_t o = 0; o < cuts.size() && !taken; ++o)
        taken = o != c && cutBounds[o].contains(probe) && inPolygon(probe, cuts[o]);
      if (taken) continue;
      kept.push_back(cuts[c].outer);
      kept.insert(kept.end(), cuts[c].holes.begin(), cuts[c].holes.end());
    }
    for (PolygonD& p : NestEvenOdd(std::move(kept))) out.push_back(std::move(p));
  }
  return out;
}

} // namespace skivora::poly
