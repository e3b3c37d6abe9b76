#include "io/CapCutter.h"

#include "io/LocalBooleans.h"
#include "io/RingSplit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace skivora {

namespace {

constexpr int kGridPrecision = 6;
constexpr double kGrid = 1e6;
constexpr int kMaxCutDepth = 24;
// A cut keeps this far (mm) from every point of the piece along its axis, so that no cut point
// falls within the welding tolerance (0.001 mm) of a ring point and collapses a wall.
constexpr double kCutClearance = 0.002;

size_t pointCount(const poly::PolygonD& p)
{
  size_t n = p.outer.size();
  for (const poly::PathD& h : p.holes) n += h.size();
  return n;
}

bool smallEnough(const poly::PolygonD& p)
{
  const size_t n = pointCount(p);
  return n <= kMaxPieceWithHolesPoints || (p.holes.empty() && n <= kMaxPiecePoints);
}

double along(const poly::PointD& p, bool alongX)
{
  return alongX ? p.x : p.y;
}

struct Cut {
  bool alongX; // true: the cut is the line x = value
  double value;
};

// A line across the longer side: through the middle hole (so that it opens it) or through the
// middle of the piece, moved a little where a ring point lies too close to it.
std::optional<Cut> chooseCut(const poly::PolygonD& piece)
{
  const poly::BoundsD b = poly::BoundsOf(piece.outer);
  const bool alongX = b.maxX - b.minX >= b.maxY - b.minY;
  const double lo = alongX ? b.minX : b.minY;
  const double hi = alongX ? b.maxX : b.maxY;
  double wanted = 0.5 * (lo + hi);
  if (!piece.holes.empty()) {
    std::vector<double> centres;
    for (const poly::PathD& h : piece.holes) {
      const poly::BoundsD hb = poly::BoundsOf(h);
      centres.push_back(alongX ? 0.5 * (hb.minX + hb.maxX) : 0.5 * (hb.minY + hb.maxY));
    }
    std::nth_element(centres.begin(), centres.begin() + std::ptrdiff_t(centres.size() / 2), centres.end());
    wanted = centres[centres.size() / 2];
  }
  // Only the points near the wanted place can stand in the way of the tries below.
  const double step = 2.5 * kCutClearance;
  const double reach = 33 * step + 2 * kCutClearance;
  std::vector<double> coords;
  auto collect = [&](const poly::PathD& ring) {
    for (const poly::PointD& p : ring)
      if (std::fabs(along(p, alongX) - wanted) <= reach) coords.push_back(along(p, alongX));
  };
  collect(piece.outer);
  for (const poly::PathD& h : piece.holes) collect(h);
  std::sort(coords.begin(), coords.end());
  auto clear = [&](double v) {
    if (v <= lo + kCutClearance || v >= hi - kCutClearance) return false;
    const auto it = std::lower_bound(coords.begin(), coords.end(), v - kCutClearance);
    return it == coords.end() || *it > v + kCutClearance;
  };
  for (int k = 0; k < 64; ++k) {
    const int offset = (k % 2 == 0 ? 1 : -1) * ((k + 1) / 2);
    const double v = std::round((wanted + offset * step) * kGrid) / kGrid;
    if (clear(v)) return Cut{alongX, v};
  }
  return std::nullopt;
}

poly::PathD halfPlane(const poly::PolygonD& piece, const Cut& cut, bool lowSide)
{
  const poly::BoundsD b = poly::BoundsOf(piece.outer);
  const double x0 = std::floor(b.minX) - 1, y0 = std::floor(b.minY) - 1;
  const double x1 = std::ceil(b.maxX) + 1, y1 = std::ceil(b.maxY) + 1;
  if (cut.alongX) {
    const double l = lowSide ? x0 : cut.value, r = lowSide ? cut.value : x1;
    return {{l, y0}, {r, y0}, {r, y1}, {l, y1}};
  }
  const double t = lowSide ? y0 : cut.value, u = lowSide ? cut.value : y1;
  return {{x0, t}, {x1, t}, {x1, u}, {x0, u}};
}

// Both halves of a polygon with holes: only the rings the cut crosses go to the polygon
// library; the others stay whole on their side and are sorted into the side's pieces by
// nesting. The polygon is strictly simple and the cut keeps clear of its points, so the halves
// are too.
std::vector<poly::PolygonD> splitPolygon(const poly::PolygonD& polygon, const Cut& cut)
{
  poly::PathsD crossing, low, high;
  for (poly::PathD& ring : poly::PolygonsToPaths({polygon})) {
    const poly::BoundsD b = poly::BoundsOf(ring);
    const double lo = cut.alongX ? b.minX : b.minY, hi = cut.alongX ? b.maxX : b.maxY;
    (hi < cut.value ? low : lo > cut.value ? high : crossing).push_back(std::move(ring));
  }
  std::vector<poly::PolygonD> out;
  // The crossed rings are split by walking them, or by the polygon library where the walk
  // cannot pair the crossings up.
  if (std::optional<std::vector<poly::PolygonD>> pieces = SplitRings(crossing, cut.alongX, cut.value)) {
    for (poly::PolygonD& piece : *pieces) {
      const auto off = std::find_if(piece.outer.begin(), piece.outer.end(),
                                    [&](const poly::PointD& p) { return along(p, cut.alongX) != cut.value; });
      if (off == piece.outer.end()) continue;
      (along(*off, cut.alongX) < cut.value ? low : high).push_back(std::move(piece.outer));
    }
    for (poly::PathsD* side : {&low, &high})
      for (poly::PolygonD& piece : poly::NestEvenOdd(std::move(*side))) out.push_back(std::move(piece));
    return out;
  }
  for (bool lowSide : {true, false}) {
    poly::PathsD side = lowSide ? std::move(low) : std::move(high);
    for (const poly::PolygonD& part :
         poly::Intersect(crossing, {halfPlane(polygon, cut, lowSide)}, poly::FillRule::EvenOdd, kGridPrecision,
                         poly::Simplicity::AsComputed)) {
      side.push_back(part.outer);
      side.insert(side.end(), part.holes.begin(), part.holes.end());
    }
    for (poly::PolygonD& piece : poly::NestEvenOdd(std::move(side))) out.push_back(std::move(piece));
  }
  return out;
}

} // namespace

std::vector<poly::PolygonD> CutIntoPieces(const poly::PolygonD& polygon, std::vector<poly::PointD>* added)
{
  std::vector<poly::PolygonD> out;
  struct Pending {
    poly::PolygonD polygon;
    int depth;
  };
  std::vector<Pending> todo{{polygon, 0}};
  while (!todo.empty()) {
    Pending p = std::move(todo.back());
    todo.pop_back();
    // A polygon without a proper outer ring is passed on as it is, for the triangulation to refuse.
    const bool keep = p.polygon.outer.size() < 3 || smallEnough(p.polygon) || p.depth >= kMaxCutDepth;
    const std::optional<Cut> cut = keep ? std::nullopt : chooseCut(p.polygon);
    if (!cut) {
      out.push_back(std::move(p.polygon));
      continue;
    }
    std::optional<std::vector<poly::PolygonD>> halves;
    if (p.polygon.holes.empty()) halves = SplitRing(p.polygon.outer, cut->alongX, cut->value);
    if (!halves) halves = splitPolygon(p.polygon, *cut);
    for (poly::PolygonD& piece : *halves) {
      // No point of the piece lay on the cut line (the cut keeps clear of them): those on it now
      // are the cut's own.
      if (added) {
        auto collect = [&](const poly::PathD& ring) {
          for (const poly::PointD& q : ring)
            if (along(q, cut->alongX) == cut->value) added->push_back(q);
        };
        collect(piece.outer);
        for (const poly::PathD& h : piece.holes) collect(h);
      }
      todo.push_back({std::move(piece), p.depth + 1});
    }
  }
  return out;
}

} // namespace skivora
