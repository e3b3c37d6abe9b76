#include "io/LocalBooleans.h"

#include "io/CellIndex.h"
#include "io/RingSplit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>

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

// Even-odd containment in one large ring for many points, with the same ray and arithmetic as
// pointInRing: the ring's edges are sorted into bands across y, and each point counts the
// crossings within its own band only.
class RingContainment {
public:
  explicit RingContainment(const PathD& ring) : m_ring(ring), m_bounds(BoundsOf(ring))
  {
    const size_t n = ring.size();
    m_count = std::clamp<size_t>(n, 1, 4096);
    m_bands.resize(m_count);
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double u = ring[i].y, v = ring[j].y;
      for (size_t k = band(std::min(u, v)), last = band(std::max(u, v)); k <= last; ++k)
        m_bands[k].push_back(uint32_t(i));
    }
  }

  bool contains(const PointD& p) const
  {
    if (m_ring.size() < 3 || !m_bounds.contains(p)) return false;
    const size_t n = m_ring.size();
    bool inside = false;
    for (uint32_t i : m_bands[band(p.y)]) {
      const PointD& a = m_ring[i];
      const PointD& b = m_ring[i == 0 ? n - 1 : i - 1];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
    }
    return inside;
  }

private:
  size_t band(double y) const
  {
    const double lo = m_bounds.minY, hi = m_bounds.maxY;
    const double f = hi > lo ? std::floor((y - lo) / (hi - lo) * double(m_count)) : 0.0;
    return f <= 0.0 ? 0 : f >= double(m_count - 1) ? m_count - 1 : size_t(f);
  }

  const PathD& m_ring;
  BoundsD m_bounds;
  size_t m_count = 1;
  std::vector<std::vector<uint32_t>> m_bands;
};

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

// Groups the rings whose edges share a cell of a sparse grid: rings of different groups can
// neither cross nor touch. Cells are about as large as a typical ring (and no smaller than an
// average edge); a ring that fits in a few cells is filed under the cells of its box, a larger
// one edge by edge, so each edge meets only the cells along it.
std::vector<std::vector<size_t>> meetingGroups(const PathsD& rings)
{
  size_t edges = 0;
  double length = 0.0;
  std::vector<BoundsD> bounds;
  std::vector<double> sides;
  for (const PathD& r : rings) {
    for (size_t i = 0; i < r.size(); ++i) {
      const PointD& a = r[i];
      const PointD& b = r[(i + 1) % r.size()];
      length += std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      ++edges;
    }
    bounds.push_back(BoundsOf(r));
    sides.push_back(std::max(bounds.back().maxX - bounds.back().minX, bounds.back().maxY - bounds.back().minY));
  }
  double cell = edges > 0 ? length / double(edges) : 1.0;
  if (!sides.empty()) {
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    cell = std::max(cell, sides[sides.size() / 2]);
  }
  CellIndex cells(BoundsOf(rings), cell);
  for (size_t k = 0; k < rings.size(); ++k) {
    const PathD& ring = rings[k];
    if (cells.cellCount(bounds[k]) <= 4) {
      cells.add(bounds[k], uint32_t(k));
      continue;
    }
    for (size_t i = 0; i < ring.size(); ++i) cells.addSegment(ring[i], ring[(i + 1) % ring.size()], 0.0, uint32_t(k));
  }
  cells.seal();
  DisjointSets sets(rings.size());
  cells.forSharedCells([&](const std::vector<uint32_t>& items) {
    for (size_t i = 1; i < items.size(); ++i) sets.unite(items[0], items[i]);
  });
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

// The ring on the grid, repeated points dropped.
PathD snapped(const PathD& ring)
{
  constexpr double grid = 1e6;
  PathD out;
  out.reserve(ring.size());
  for (const PointD& p : ring) {
    const PointD q{std::round(p.x * grid) / grid, std::round(p.y * grid) / grid};
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

// True when the ring (on the grid) turns strictly the same way at every point and its edges go
// round once: a convex ring, which is strictly simple (a round stitching hole is one).
bool strictlyConvex(const PathD& ring)
{
  const size_t n = ring.size();
  if (n < 3) return false;
  constexpr double grid = 1e6;
  std::vector<std::pair<int64_t, int64_t>> g(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = ring[i].x * grid, y = ring[i].y * grid;
    if (!(std::fabs(x) < 1e15 && std::fabs(y) < 1e15)) return false;
    g[i] = {std::llround(x), std::llround(y)};
  }
  int sign = 0, turnsX = 0, turnsY = 0;
  int64_t lastDx = 0, lastDy = 0, firstDx = 0, firstDy = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& a = g[i];
    const auto& b = g[(i + 1) % n];
    const auto& c = g[(i + 2) % n];
    const __int128 cross =
        __int128(b.first - a.first) * (c.second - a.second) - __int128(b.second - a.second) * (c.first - a.first);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
    const int64_t dx = b.first - a.first, dy = b.second - a.second;
    if (dx != 0) {
      if (lastDx != 0 && (dx > 0) != (lastDx > 0)) ++turnsX;
      if (firstDx == 0) firstDx = dx;
      lastDx = dx;
    }
    if (dy != 0) {
      if (lastDy != 0 && (dy > 0) != (lastDy > 0)) ++turnsY;
      if (firstDy == 0) firstDy = dy;
      lastDy = dy;
    }
  }
  if (lastDx != 0 && firstDx != 0 && (lastDx > 0) != (firstDx > 0)) ++turnsX;
  if (lastDy != 0 && firstDy != 0 && (lastDy > 0) != (firstDy > 0)) ++turnsY;
  return turnsX <= 2 && turnsY <= 2;
}

using GridPoint = std::pair<int64_t, int64_t>;

__int128 orient(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
  return __int128(b.first - a.first) * (c.second - a.second) - __int128(b.second - a.second) * (c.first - a.first);
}

bool within(const GridPoint& a, const GridPoint& b, const GridPoint& p)
{
  return std::min(a.first, b.first) <= p.first && p.first <= std::max(a.first, b.first) &&
         std::min(a.second, b.second) <= p.second && p.second <= std::max(a.second, b.second);
}

// Whether the closed segments a–b and c–d share a point.
bool segmentsMeet(const GridPoint& a, const GridPoint& b, const GridPoint& c, const GridPoint& d)
{
  const __int128 o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
  return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
         (o4 == 0 && within(c, d, b));
}

// True when the ring (on the grid, no point repeated in a row) neither touches nor crosses
// itself and turns back nowhere, found by testing only the edges that share a cell of a sparse
// grid; false also when the edges crowd so that the tests would cost more than a few per edge.
bool strictlySimple(const PathD& ring)
{
  const size_t n = ring.size();
  if (n < 3) return false;
  constexpr double grid = 1e6;
  std::vector<GridPoint> g(n);
  double length = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double x = ring[i].x * grid, y = ring[i].y * grid;
    if (!(std::fabs(x) < 1e15 && std::fabs(y) < 1e15)) return false;
    g[i] = {std::llround(x), std::llround(y)};
    const PointD& b = ring[(i + 1) % n];
    length += std::max(std::fabs(b.x - ring[i].x), std::fabs(b.y - ring[i].y));
  }
  for (size_t i = 0; i < n; ++i) {
    const GridPoint &a = g[i], &b = g[(i + 1) % n], &c = g[(i + 2) % n];
    if (b == a || b == c) return false;
    // Turning straight back along the edge just walked.
    if (orient(a, b, c) == 0 &&
        __int128(b.first - a.first) * (c.first - b.first) + __int128(b.second - a.second) * (c.second - b.second) <= 0)
      return false;
  }
  CellIndex cells(BoundsOf(ring), length / double(n));
  for (size_t i = 0; i < n; ++i) cells.addSegment(ring[i], ring[(i + 1) % n], 0.0, uint32_t(i));
  cells.seal();
  size_t budget = 64 * n;
  bool meet = false;
  cells.forSharedCells([&](const std::vector<uint32_t>& edges) {
    for (size_t u = 0; u < edges.size() && !meet; ++u)
      for (size_t v = u + 1; v < edges.size() && !meet; ++v) {
        const size_t i = edges[u], j = edges[v];
        if (budget-- == 0) {
          meet = true;
          return;
        }
        if ((i + 1) % n == j || (j + 1) % n == i) continue; // neighbours share their point only
        meet = segmentsMeet(g[i], g[(i + 1) % n], g[j], g[(j + 1) % n]);
      }
  });
  return !meet;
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
  // Rings of small boxes are filed in a grid of cells about as large as the typical ring; the
  // few that span many cells are tried for every probe.
  std::vector<double> sides;
  for (const BoundsD& b : bounds) sides.push_back(std::max(b.maxX - b.minX, b.maxY - b.minY));
  double typical = 1.0;
  if (!sides.empty()) {
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    typical = sides[sides.size() / 2];
  }
  BoundsD all;
  for (const PathD& r : rings) all.add(r);
  CellIndex cells(all, typical);
  std::vector<size_t> wide;
  for (size_t p = 0; p < n; ++p) {
    if (cells.cellCount(bounds[order[p]]) > 16)
      wide.push_back(p);
    else
      cells.add(bounds[order[p]], uint32_t(p));
  }
  cells.seal();

  std::vector<int> depth(n, 0), parent(n, -1);
  std::vector<size_t> candidates;
  std::vector<std::unique_ptr<RingContainment>> containment(n);
  for (size_t p = 0; p < n; ++p) {
    const size_t k = order[p];
    const PointD probe{0.5 * (rings[k][0].x + rings[k][1].x), 0.5 * (rings[k][0].y + rings[k][1].y)};
    // The larger rings whose boxes hold the probe, the smallest first.
    candidates.clear();
    for (size_t q : wide)
      if (q < p) candidates.push_back(q);
    cells.forItemsIn(BoundsD{probe.x, probe.y, probe.x, probe.y}, [&](uint32_t q) {
      if (q < p) candidates.push_back(q);
    });
    std::sort(candidates.begin(), candidates.end(), std::greater<>());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (size_t q : candidates) {
      const size_t c = order[q];
      if (!bounds[c].contains(probe)) continue;
      // A large ring is asked by many probes: it answers through its bands.
      if (rings[c].size() > 64 && !containment[c]) containment[c] = std::make_unique<RingContainment>(rings[c]);
      if (containment[c] ? containment[c]->contains(probe) : pointInRing(probe, rings[c])) {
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
    if (group.size() == 1) {
      PathD ring = snapped(rings[group[0]]);
      if (strictlyConvex(ring) || strictlySimple(ring)) {
        simple.push_back(std::move(ring));
        continue;
      }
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

// Cuts along an outline are taken out tile by tile: the polygon library's sweep slows with the
// square of the notches one outline gets (each notch opens a piece of outline that it must join
// to the rest), while a tile holds only a few.
constexpr size_t kCutsPerTile = 16;
constexpr int kMaxTileDepth = 24;
// Lines between tiles keep this far (mm) from every ring point and every cut's box, so no cut
// meets a line and no point where the outline crosses one lands on another point.
constexpr double kTileClearance = 0.002;
constexpr double kTileGrid = 1e6;

struct TileLine {
  bool alongX; // true: the line x = value
  double value;
  double lo, hi; // its extent across
};

double alongAxis(const PointD& p, bool alongX)
{
  return alongX ? p.x : p.y;
}

// A line across the tile's longer side, as near the median cut as the gaps between the tile's
// points and cut boxes allow; none when there is no such gap between the cuts.
std::optional<TileLine> tileLine(const PathD& ring, const BoundsD& box, const std::vector<size_t>& cuts,
                                 const std::vector<BoundsD>& cutBounds)
{
  const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
  std::vector<std::pair<double, double>> blocked;
  blocked.reserve(ring.size() + cuts.size());
  for (const PointD& p : ring) {
    const double v = alongAxis(p, alongX);
    blocked.push_back({v - kTileClearance, v + kTileClearance});
  }
  std::vector<double> centres;
  for (size_t k : cuts) {
    const BoundsD& b = cutBounds[k];
    const double lo = alongX ? b.minX : b.minY, hi = alongX ? b.maxX : b.maxY;
    blocked.push_back({lo - kTileClearance, hi + kTileClearance});
    centres.push_back(0.5 * (lo + hi));
  }
  if (centres.size() < 2) return std::nullopt;
  std::sort(blocked.begin(), blocked.end());
  std::sort(centres.begin(), centres.end());
  const double wanted = centres[centres.size() / 2];
  const double first = centres.front(), last = centres.back();
  std::optional<double> best;
  double reach = blocked.front().second;
  for (size_t i = 1; i <= blocked.size(); ++i) {
    if (i < blocked.size() && blocked[i].first <= reach) {
      reach = std::max(reach, blocked[i].second);
      continue;
    }
    if (i == blocked.size()) break;
    // A gap from reach to blocked[i].first: its grid value nearest to the wanted place.
    const double gapLo = reach, gapHi = blocked[i].first;
    double v = std::round(std::clamp(wanted, gapLo, gapHi) * kTileGrid) / kTileGrid;
    if (v <= gapLo) v = std::ceil(gapLo * kTileGrid + 0.5) / kTileGrid;
    if (v >= gapHi) v = std::floor(gapHi * kTileGrid - 0.5) / kTileGrid;
    if (v > gapLo && v < gapHi && v > first && v < last && (!best || std::fabs(v - wanted) < std::fabs(*best - wanted)))
      best = v;
    reach = std::max(reach, blocked[i].second);
  }
  if (!best) return std::nullopt;
  return TileLine{alongX, *best, alongX ? box.minY : box.minX, alongX ? box.maxY : box.maxX};
}

bool lessPoint(const PointD& a, const PointD& b)
{
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// True when some point comes twice in the sorted list.
bool repeats(const std::vector<PointD>& sorted)
{
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// The tiles' pieces (tile t's are pieces[first[t]] up to pieces[first[t + 1]]) joined into the
// outline they were cut from. Where two tiles meet, each has the stretch of the line between
// them as an edge, run in opposite directions: those edges go, each ring falls apart into runs
// from one line to another, and the runs link up end to start. Nothing when some point would
// start two edges or the runs do not close up.
// Points are only ever compared within one tile or among the few on a tile's box: a point that
// two tiles share lies on the line between them, which bounds both tiles' boxes. So the work
// stays in step with the pieces and needs no table of all their points.
std::optional<PathsD> joinTiles(const PathsD& pieces, const std::vector<size_t>& first,
                                const std::vector<BoundsD>& boxes, std::vector<TileLine> lines,
                                std::vector<PointD> crossings)
{
  std::sort(crossings.begin(), crossings.end(), lessPoint);
  crossings.erase(std::unique(crossings.begin(), crossings.end()), crossings.end());
  auto lineOrder = [](const TileLine& a, const TileLine& b) {
    return a.alongX != b.alongX ? a.alongX < b.alongX : a.value < b.value;
  };
  std::sort(lines.begin(), lines.end(), lineOrder);
  auto crossing = [&](const PointD& p) { return std::binary_search(crossings.begin(), crossings.end(), p, lessPoint); };
  auto onLine = [&](const PointD& p, const PointD& q) {
    if (!crossing(p) || !crossing(q)) return false;
    for (bool alongX : {false, true}) {
      const double value = alongAxis(p, alongX);
      if (alongAxis(q, alongX) != value) continue;
      const double across = alongAxis(p, !alongX), across2 = alongAxis(q, !alongX);
      const TileLine key{alongX, value, 0.0, 0.0};
      const auto [lo, hi] = std::equal_range(lines.begin(), lines.end(), key, lineOrder);
      for (auto l = lo; l != hi; ++l)
        if (across >= l->lo && across <= l->hi && across2 >= l->lo && across2 <= l->hi) return true;
    }
    return false;
  };
  auto onBox = [](const PointD& p, const BoundsD& b) {
    return p.x == b.minX || p.x == b.maxX || p.y == b.minY || p.y == b.maxY;
  };

  struct Run {
    const PathD* ring;
    size_t from, edges; // the points from, from + 1, ..., from + edges (round the ring)
  };
  std::vector<Run> runs;
  std::vector<std::pair<PointD, size_t>> runStart;
  std::vector<PointD> starts, shared;
  std::vector<char> cut;
  PathsD out;
  for (size_t t = 0; t + 1 < first.size(); ++t) {
    starts.clear();
    for (size_t r = first[t]; r < first[t + 1]; ++r) {
      const PathD& ring = pieces[r];
      const size_t n = ring.size();
      cut.assign(n, 0);
      bool anyCut = false;
      for (size_t i = 0; i < n; ++i) {
        const PointD& p = ring[i];
        if (onLine(p, ring[(i + 1) % n])) {
          cut[i] = 1;
          anyCut = true;
          continue;
        }
        starts.push_back(p);
        if (onBox(p, boxes[t])) shared.push_back(p);
      }
      if (!anyCut) {
        out.push_back(ring);
        continue;
      }
      for (size_t i = 0; i < n; ++i) {
        if (cut[i] || !cut[(i + n - 1) % n]) continue;
        size_t edges = 0;
        while (!cut[(i + edges) % n]) ++edges;
        runStart.push_back({ring[i], runs.size()});
        runs.push_back({&ring, i, edges});
      }
    }
    std::sort(starts.begin(), starts.end(), lessPoint);
    if (repeats(starts)) return std::nullopt;
  }
  std::sort(shared.begin(), shared.end(), lessPoint);
  if (repeats(shared)) return std::nullopt;
  std::sort(runStart.begin(), runStart.end(), [](const auto& a, const auto& b) { return lessPoint(a.first, b.first); });

  std::vector<char> used(runs.size(), 0);
  for (size_t k = 0; k < runs.size(); ++k) {
    if (used[k]) continue;
    PathD ring;
    size_t r = k;
    for (size_t steps = 0;; ++steps) {
      if (steps >= runs.size() || used[r]) return std::nullopt;
      used[r] = 1;
      const Run& run = runs[r];
      const size_t n = run.ring->size();
      for (size_t i = 0; i < run.edges; ++i) ring.push_back((*run.ring)[(run.from + i) % n]);
      const PointD& end = (*run.ring)[(run.from + run.edges) % n];
      const auto it = std::lower_bound(runStart.begin(), runStart.end(), end,
                                       [](const auto& a, const PointD& p) { return lessPoint(a.first, p); });
      if (it == runStart.end() || !(it->first == end)) return std::nullopt;
      r = it->second;
      if (r == k) break;
    }
    out.push_back(std::move(ring));
  }
  return out;
}

} // namespace

std::optional<PathsD> DifferenceByTiles(const PathD& outer, const PathsD& clip)
{
  if (clip.size() <= kCutsPerTile) return std::nullopt;
  std::vector<BoundsD> clipBounds;
  for (const PathD& r : clip) clipBounds.push_back(BoundsOf(r));
  struct Tile {
    PathD ring;
    std::vector<size_t> cuts;
    int depth;
  };
  std::vector<size_t> all(clip.size());
  std::iota(all.begin(), all.end(), size_t(0));
  std::vector<Tile> todo;
  todo.push_back({outer, std::move(all), 0});
  std::vector<TileLine> lines;
  std::vector<PointD> crossings;
  PathsD pieces;
  // Per finished tile: where its pieces begin in `pieces`, and its box.
  std::vector<size_t> tileFirst;
  std::vector<BoundsD> tileBox;
  while (!todo.empty()) {
    Tile tile = std::move(todo.back());
    todo.pop_back();
    const BoundsD box = BoundsOf(tile.ring);
    if (tile.cuts.size() > kCutsPerTile && tile.depth < kMaxTileDepth) {
      const std::optional<TileLine> line = tileLine(tile.ring, box, tile.cuts, clipBounds);
      std::optional<std::vector<PolygonD>> halves;
      if (line) halves = SplitRing(tile.ring, line->alongX, line->value);
      if (halves) {
        lines.push_back(*line);
        for (PolygonD& half : *halves) {
          for (const PointD& p : half.outer)
            if (alongAxis(p, line->alongX) == line->value) crossings.push_back(p);
          const BoundsD halfBox = BoundsOf(half.outer);
          std::vector<size_t> cuts;
          for (size_t k : tile.cuts)
            if (clipBounds[k].meets(halfBox)) cuts.push_back(k);
          todo.push_back({std::move(half.outer), std::move(cuts), tile.depth + 1});
        }
        continue;
      }
    }
    tileFirst.push_back(pieces.size());
    tileBox.push_back(box);
    PathsD rings;
    for (size_t k : tile.cuts) rings.push_back(clip[k]);
    if (rings.empty())
      pieces.push_back(std::move(tile.ring));
    else
      appendRings(pieces, Difference({tile.ring}, rings, FillRule::EvenOdd, kGridPrecision));
  }
  if (lines.empty()) return std::nullopt;
  tileFirst.push_back(pieces.size());
  return joinTiles(pieces, tileFirst, tileBox, lines, std::move(crossings));
}

namespace {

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
    else if (std::optional<PathsD> tiled = DifferenceByTiles(polygon.outer, clip))
      kept = std::move(*tiled);
    else
      appendRings(kept, Difference({polygon.outer}, clip, FillRule::EvenOdd, kGridPrecision));

    // Any other cut lies wholly inside the outer ring or wholly outside it; inside, it is a
    // hole (its own holes islands) unless another cut already took the material it lies in.
    std::vector<BoundsD> cutBounds;
    std::vector<double> sides;
    for (const PolygonD& c : cuts) {
      cutBounds.push_back(BoundsOf(c.outer));
      sides.push_back(
          std::max(cutBounds.back().maxX - cutBounds.back().minX, cutBounds.back().maxY - cutBounds.back().minY));
    }
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    CellIndex cutCells(BoundsOf(polygon.outer), sides.empty() ? 1.0 : sides[sides.size() / 2]);
    std::vector<size_t> wide;
    for (size_t c = 0; c < cuts.size(); ++c) {
      if (cutCells.cellCount(cutBounds[c]) > 16)
        wide.push_back(c);
      else
        cutCells.add(cutBounds[c], uint32_t(c));
    }
    cutCells.seal();
    const RingContainment outerRing(polygon.outer);
    for (size_t c = 0; c < cuts.size(); ++c) {
      if (meetsOuter[c]) continue;
      const PointD& probe = cuts[c].outer[0];
      if (!outerRing.contains(probe)) continue;
      bool taken = false;
      auto tryCut = [&](size_t o) {
        if (!taken) taken = o != c && cutBounds[o].contains(probe) && inPolygon(probe, cuts[o]);
      };
      for (size_t o : wide) tryCut(o);
      cutCells.forItemsIn(BoundsD{probe.x, probe.y, probe.x, probe.y}, [&](uint32_t o) { tryCut(o); });
      if (taken) continue;
      kept.push_back(cuts[c].outer);
      kept.insert(kept.end(), cuts[c].holes.begin(), cuts[c].holes.end());
    }
    for (PolygonD& p : NestEvenOdd(std::move(kept))) out.push_back(std::move(p));
  }
  return out;
}

} // namespace skivora::poly
