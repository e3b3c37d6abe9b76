#include "io/CapCutter.h"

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

struct Bounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

Bounds boundsOf(const poly::PathD& ring)
{
  Bounds b{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
  for (const poly::PointD& p : ring) {
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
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
  const Bounds b = boundsOf(piece.outer);
  const bool alongX = b.maxX - b.minX >= b.maxY - b.minY;
  const double lo = alongX ? b.minX : b.minY;
  const double hi = alongX ? b.maxX : b.maxY;
  double wanted = 0.5 * (lo + hi);
  if (!piece.holes.empty()) {
    std::vector<double> centres;
    for (const poly::PathD& h : piece.holes) {
      const Bounds hb = boundsOf(h);
      centres.push_back(alongX ? 0.5 * (hb.minX + hb.maxX) : 0.5 * (hb.minY + hb.maxY));
    }
    std::nth_element(centres.begin(), centres.begin() + std::ptrdiff_t(centres.size() / 2), centres.end());
    wanted = centres[centres.size() / 2];
  }
  std::vector<double> coords;
  coords.reserve(pointCount(piece));
  for (const poly::PointD& p : piece.outer) coords.push_back(along(p, alongX));
  for (const poly::PathD& h : piece.holes)
    for (const poly::PointD& p : h) coords.push_back(along(p, alongX));
  std::sort(coords.begin(), coords.end());
  auto clear = [&](double v) {
    if (v <= lo + kCutClearance || v >= hi - kCutClearance) return false;
    const auto it = std::lower_bound(coords.begin(), coords.end(), v - kCutClearance);
    return it == coords.end() || *it > v + kCutClearance;
  };
  const double step = 2.5 * kCutClearance;
  for (int k = 0; k < 64; ++k) {
    const int offset = (k % 2 == 0 ? 1 : -1) * ((k + 1) / 2);
    const double v = std::round((wanted + offset * step) * kGrid) / kGrid;
    if (clear(v)) return Cut{alongX, v};
  }
  return std::nullopt;
}

poly::PathD halfPlane(const poly::PolygonD& piece, const Cut& cut, bool lowSide)
{
  const Bounds b = boundsOf(piece.outer);
  const double x0 = std::floor(b.minX) - 1, y0 = std::floor(b.minY) - 1;
  const double x1 = std::ceil(b.maxX) + 1, y1 = std::ceil(b.maxY) + 1;
  if (cut.alongX) {
    const double l = lowSide ? x0 : cut.value, r = lowSide ? cut.value : x1;
    return {{l, y0}, {r, y0}, {r, y1}, {l, y1}};
  }
  const double t = lowSide ? y0 : cut.value, u = lowSide ? cut.value : y1;
  return {{x0, t}, {x1, t}, {x1, u}, {x0, u}};
}

} // namespace

std::vector<poly::PolygonD> CutIntoPieces(const poly::PolygonD& polygon)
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
    if (p.polygon.outer.size() < 3) continue;
    const std::optional<Cut> cut =
        smallEnough(p.polygon) || p.depth >= kMaxCutDepth ? std::nullopt : chooseCut(p.polygon);
    if (!cut) {
      out.push_back(std::move(p.polygon));
      continue;
    }
    const poly::PathsD rings = poly::PolygonsToPaths({p.polygon});
    for (bool low : {true, false})
      for (poly::PolygonD& piece :
           poly::Intersect(rings, {halfPlane(p.polygon, *cut, low)}, poly::FillRule::EvenOdd, kGridPrecision))
        todo.push_back({std::move(piece), p.depth + 1});
  }
  return out;
}

} // namespace skivora
