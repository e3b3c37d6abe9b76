#include "io/PolygonOps.h"

#include <algorithm>
#include <cmath>
#include <geos_c.h>
#include <list>
#include <memory>
#include <polyclipping/clipper.hpp>
#include <unordered_set>

namespace skivora::poly {

namespace {

namespace CL = ClipperLib;

// Grid coordinates stay far inside Clipper's range, so its products cannot overflow and a
// drawing of any sensible size (a kilometre at precision 6) fits.
constexpr double kMaxGridValue = 1e15;

double gridScale(int precision)
{
  if (precision < 0 || precision > 8) throw PolygonError("polygon precision must lie between 0 and 8");
  return std::pow(10.0, precision);
}

} // namespace

double MaxGridCoordinate(int precision)
{
  return kMaxGridValue / gridScale(precision);
}

namespace {

CL::cInt toGrid(double value, double scale)
{
  const double scaled = value * scale;
  if (!std::isfinite(scaled) || std::fabs(scaled) > kMaxGridValue)
    throw PolygonRangeError("polygon coordinate out of range: " + std::to_string(value));
  return CL::cInt(std::llround(scaled));
}

CL::Paths toClipper(const PathsD& paths, double scale)
{
  CL::Paths out;
  out.reserve(paths.size());
  for (const PathD& path : paths) {
    CL::Path p;
    p.reserve(path.size());
    for (const PointD& pt : path) p.push_back({toGrid(pt.x, scale), toGrid(pt.y, scale)});
    out.push_back(std::move(p));
  }
  return out;
}

PathD fromClipper(const CL::Path& path, double scale)
{
  PathD out;
  out.reserve(path.size());
  for (const CL::IntPoint& p : path) out.push_back({double(p.X) / scale, double(p.Y) / scale});
  return out;
}

CL::PolyFillType clipperFill(FillRule fill)
{
  return fill == FillRule::EvenOdd ? CL::pftEvenOdd : CL::pftNonZero;
}

// Outer nodes of the tree become polygons with their holes; the islands inside each hole are
// collected the same way, without recursion (the tree depth follows the input's nesting).
std::vector<PolygonD> polygonsOf(const CL::PolyTree& tree, double scale)
{
  std::vector<PolygonD> out;
  std::vector<const CL::PolyNode*> outers(tree.Childs.begin(), tree.Childs.end());
  for (size_t i = 0; i < outers.size(); ++i) {
    const CL::PolyNode* node = outers[i];
    PolygonD polygon;
    polygon.outer = fromClipper(node->Contour, scale);
    for (const CL::PolyNode* hole : node->Childs) {
      polygon.holes.push_back(fromClipper(hole->Contour, scale));
      outers.insert(outers.end(), hole->Childs.begin(), hole->Childs.end());
    }
    out.push_back(std::move(polygon));
  }
  return out;
}

// True when a point of the tree's rings comes twice: where Clipper's rings touch each other or
// themselves, they share a point.
bool hasRepeatedPoint(const CL::PolyTree& tree)
{
  struct Hash {
    size_t operator()(const CL::IntPoint& p) const
    {
      return std::hash<int64_t>()(p.X) ^ (std::hash<int64_t>()(p.Y) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_set<CL::IntPoint, Hash> seen;
  for (const CL::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
    for (const CL::IntPoint& p : node->Contour)
      if (!seen.insert(p).second) return true;
  return false;
}

std::vector<PolygonD> booleanOp(CL::ClipType op, const PathsD& subject, const PathsD* clip, FillRule fill,
                                int precision, Simplicity simplicity)
{
  const double scale = gridScale(precision);
  const CL::Paths subjectPaths = toClipper(subject, scale);
  const CL::Paths clipPaths = clip ? toClipper(*clip, scale) : CL::Paths{};
  auto run = [&](bool strict, CL::PolyTree& tree) {
    CL::Clipper clipper;
    clipper.PreserveCollinear(true);
    clipper.StrictlySimple(strict);
    try {
      bool added = clipper.AddPaths(subjectPaths, CL::ptSubject, true);
      if (clip) added = clipper.AddPaths(clipPaths, CL::ptClip, true) || added;
      // Rings that enclose nothing on the grid (a rectangle of no width, an outline scaled to a
      // point) are not taken; with none left Clipper has no edge to sweep and reports failure,
      // where the area of such rings is simply empty.
      if (!added) return;
      if (!clipper.Execute(op, tree, clipperFill(fill), clipperFill(fill)))
        throw PolygonError("polygon boolean operation failed");
    } catch (const CL::clipperException& e) {
      throw PolygonError(std::string("polygon boolean operation failed: ") + e.what());
    }
  };
  CL::PolyTree tree;
  run(false, tree);
  // Making a result strictly simple costs Clipper the square of a ring's points; a result whose
  // rings share no point already is, so only results that touch somewhere pay for it.
  if (simplicity == Simplicity::Strict && hasRepeatedPoint(tree)) {
    tree.Clear();
    run(true, tree);
  }
  return polygonsOf(tree, scale);
}

// Signed cross product of (b - a) and (c - a) on grid points, exact.
__int128 gridCross(const CL::IntPoint& a, const CL::IntPoint& b, const CL::IntPoint& c)
{
  return __int128(b.X - a.X) * (c.Y - a.Y) - __int128(b.Y - a.Y) * (c.X - a.X);
}

CL::Path simplifyRing(const CL::Path& ring)
{
  std::list<CL::IntPoint> points(ring.begin(), ring.end());
  auto next = [&](std::list<CL::IntPoint>::iterator it) { return ++it == points.end() ? points.begin() : it; };
  auto prev = [&](std::list<CL::IntPoint>::iterator it) { return it == points.begin() ? --points.end() : --it; };
  // Each removal re-examines the neighbours, so a walk that changes nothing for a whole round
  // of the ring ends it; every step removes a point or advances, so it ends after at most
  // (points + removals) steps per round.
  auto it = points.begin();
  size_t unchanged = 0;
  while (points.size() >= 3 && unchanged < points.size()) {
    const auto before = prev(it);
    const auto after = next(it);
    if (*it == *before || gridCross(*before, *it, *after) == 0) {
      it = points.erase(it);
      if (it == points.end()) it = points.begin();
      it = prev(it); // the previous point may now be in line with its new neighbour
      unchanged = 0;
    } else {
      it = after;
      ++unchanged;
    }
  }
  if (points.size() < 3) return {};
  return CL::Path(points.begin(), points.end());
}

struct GeosContext {
  GEOSContextHandle_t handle = GEOS_init_r();
  std::string error;

  GeosContext()
  {
    GEOSContext_setErrorMessageHandler_r(
        handle, [](const char* message, void* self) { static_cast<GeosContext*>(self)->error = message; }, this);
  }
  ~GeosContext() { GEOS_finish_r(handle); }
  GeosContext(const GeosContext&) = delete;
  GeosContext& operator=(const GeosContext&) = delete;
};

struct GeometryDeleter {
  GEOSContextHandle_t handle;
  void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(handle, g); }
};
using GeometryPtr = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

bool validRing(const PathD& ring)
{
  if (ring.size() < 3) return false;
  return std::all_of(ring.begin(), ring.end(),
                     [](const PointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

GEOSGeometry* geosRing(GeosContext& ctx, const PathD& ring)
{
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx.handle, unsigned(ring.size() + 1), 2);
  if (!seq) return nullptr;
  for (size_t i = 0; i <= ring.size(); ++i) {
    const PointD& p = ring[i % ring.size()];
    GEOSCoordSeq_setXY_r(ctx.handle, seq, unsigned(i), p.x, p.y);
  }
  return GEOSGeom_createLinearRing_r(ctx.handle, seq); // takes the sequence, also on failure
}

GeometryPtr geosPolygon(GeosContext& ctx, const PolygonD& polygon)
{
  GEOSGeometry* shell = geosRing(ctx, polygon.outer);
  if (!shell) return GeometryPtr(nullptr, {ctx.handle});
  std::vector<GEOSGeometry*> holes;
  for (const PathD& hole : polygon.holes) {
    GEOSGeometry* ring = geosRing(ctx, hole);
    if (!ring) {
      for (GEOSGeometry* h : holes) GEOSGeom_destroy_r(ctx.handle, h);
      GEOSGeom_destroy_r(ctx.handle, shell);
      return GeometryPtr(nullptr, {ctx.handle});
    }
    holes.push_back(ring);
  }
  return GeometryPtr(GEOSGeom_createPolygon_r(ctx.handle, shell, holes.data(), unsigned(holes.size())), {ctx.handle});
}

// Cross products below this (mm²) count as zero: grid points at precision 6 that are not in line
// give at least 1e-12.
constexpr double kZeroCross = 1e-14;

bool appendTriangles(GeosContext& ctx, const GEOSGeometry* collection, std::vector<TriangleD>& out)
{
  const int count = GEOSGetNumGeometries_r(ctx.handle, collection);
  if (count < 0) return false;
  for (int i = 0; i < count; ++i) {
    const GEOSGeometry* triangle = GEOSGetGeometryN_r(ctx.handle, collection, i);
    const GEOSGeometry* ring = triangle ? GEOSGetExteriorRing_r(ctx.handle, triangle) : nullptr;
    const GEOSCoordSequence* seq = ring ? GEOSGeom_getCoordSeq_r(ctx.handle, ring) : nullptr;
    unsigned size = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(ctx.handle, seq, &size) || size < 3) return false;
    PointD p[3];
    for (unsigned k = 0; k < 3; ++k)
      if (!GEOSCoordSeq_getXY_r(ctx.handle, seq, k, &p[k].x, &p[k].y)) return false;
    const double cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (std::fabs(cross) <= kZeroCross) continue;
    out.push_back(cross > 0 ? TriangleD{p[0], p[1], p[2]} : TriangleD{p[0], p[2], p[1]});
  }
  return true;
}

// Rings up to this many points without holes are cut into ears here; the library's constrained
// Delaunay triangulation costs about a millisecond for each such ring.
constexpr size_t kMaxEarClippingPoints = 256;
constexpr double kEarGrid = 1e6;

// The ring's points on the 1e-6 mm grid, relative to its first point, or nothing when a point
// lies off that grid: the ear tests are exact on grid points only.
bool ringOnGrid(const PathD& ring, std::vector<CL::IntPoint>& out)
{
  out.clear();
  const PointD& base = ring[0];
  for (const PointD& p : ring) {
    const double x = (p.x - base.x) * kEarGrid, y = (p.y - base.y) * kEarGrid;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxGridValue || std::fabs(y) > kMaxGridValue)
      return false;
    const double rx = std::round(x), ry = std::round(y);
    if (std::fabs(x - rx) > 1e-3 || std::fabs(y - ry) > 1e-3) return false;
    out.push_back({CL::cInt(rx), CL::cInt(ry)});
  }
  return true;
}

// Points of a ring closer than this (mm) that are not neighbours must be joined by an edge of
// the triangulation: welding the saved file (0.001 mm) would pinch the mesh otherwise. Ears do
// not join them; the Delaunay triangulation does.
constexpr double kEarClippingMinSpacing = 0.002;

bool pointsApart(const PathD& ring)
{
  const size_t n = ring.size();
  if (n > kMaxEarClippingPoints) return false;
  constexpr double limit = kEarClippingMinSpacing * kEarClippingMinSpacing;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const double dx = ring[i].x - ring[j].x, dy = ring[i].y - ring[j].y;
      if (dx * dx + dy * dy < limit) return false;
    }
  return true;
}

// Ear clipping of a simple counter-clockwise ring without holes, exact on the grid. A vertex is
// cut off only where it turns strictly left and no other vertex lies in or on its triangle, so
// no triangle is flat and every ring point stays a corner of some triangle. False when no ear
// is found (a ring that touches itself); nothing is appended then.
bool clipEars(const PathD& ring, std::vector<TriangleD>& out)
{
  const size_t n = ring.size();
  std::vector<CL::IntPoint> g;
  if (n < 3 || n > kMaxEarClippingPoints || !ringOnGrid(ring, g)) return false;
  std::vector<size_t> next(n), prev(n);
  for (size_t i = 0; i < n; ++i) {
    next[i] = (i + 1) % n;
    prev[i] = (i + n - 1) % n;
  }
  auto isEar = [&](size_t i) {
    const size_t p = prev[i], q = next[i];
    if (gridCross(g[p], g[i], g[q]) <= 0) return false;
    for (size_t v = next[q]; v != p; v = next[v]) {
      if (gridCross(g[p], g[i], g[v]) >= 0 && gridCross(g[i], g[q], g[v]) >= 0 && gridCross(g[q], g[p], g[v]) >= 0)
        return false;
    }
    return true;
  };
  std::vector<TriangleD> triangles;
  triangles.reserve(n - 2);
  size_t left = n, i = 0, tried = 0;
  while (left > 3) {
    if (isEar(i)) {
      triangles.push_back({ring[prev[i]], ring[i], ring[next[i]]});
      next[prev[i]] = next[i];
      prev[next[i]] = prev[i];
      i = prev[i];
      --left;
      tried = 0;
      continue;
    }
    if (++tried > left) return false;
    i = next[i];
  }
  if (gridCross(g[prev[i]], g[i], g[next[i]]) <= 0) return false;
  triangles.push_back({ring[prev[i]], ring[i], ring[next[i]]});
  out.insert(out.end(), triangles.begin(), triangles.end());
  return true;
}

} // namespace

PathsD InflatePaths(const PathsD& paths, double delta, JoinKind join, double miterLimit, int precision,
                    double arcTolerance)
{
  const double scale = gridScale(precision);
  const double scaledDelta = delta * scale;
  if (!std::isfinite(scaledDelta)) throw PolygonError("offset distance out of range");
  const double tolerance = arcTolerance > 0.0 ? arcTolerance * scale : 0.25 * std::log10(2.0 + std::fabs(scaledDelta));
  CL::ClipperOffset offset(miterLimit, tolerance);
  CL::Paths solution;
  try {
    offset.AddPaths(toClipper(paths, scale), join == JoinKind::Miter ? CL::jtMiter : CL::jtRound, CL::etClosedPolygon);
    offset.Execute(solution, scaledDelta);
  } catch (const CL::clipperException& e) {
    throw PolygonError(std::string("polygon offset failed: ") + e.what());
  }
  PathsD out;
  for (const CL::Path& p : solution) out.push_back(fromClipper(p, scale));
  return out;
}

std::vector<PolygonD> Union(const PathsD& subject, FillRule fill, int precision, Simplicity simplicity)
{
  return booleanOp(CL::ctUnion, subject, nullptr, fill, precision, simplicity);
}

std::vector<PolygonD> Difference(const PathsD& subject, const PathsD& clip, FillRule fill, int precision,
                                 Simplicity simplicity)
{
  return booleanOp(CL::ctDifference, subject, &clip, fill, precision, simplicity);
}

std::vector<PolygonD> Intersect(const PathsD& subject, const PathsD& clip, FillRule fill, int precision,
                                Simplicity simplicity)
{
  return booleanOp(CL::ctIntersection, subject, &clip, fill, precision, simplicity);
}

PathsD SimplifyPaths(const PathsD& paths, int precision)
{
  const double scale = gridScale(precision);
  PathsD out;
  for (const CL::Path& ring : toClipper(paths, scale)) {
    const CL::Path simple = simplifyRing(ring);
    if (!simple.empty()) out.push_back(fromClipper(simple, scale));
  }
  return out;
}

Triangulation Triangulate(const std::vector<PolygonD>& polygons, TriangulationKind kind)
{
  Triangulation result;
  for (const PolygonD& polygon : polygons) {
    if (!validRing(polygon.outer) || !std::all_of(polygon.holes.begin(), polygon.holes.end(), validRing)) {
      result.triangles.clear();
      result.error = "a ring has fewer than 3 points or a coordinate that is not a number";
      return result;
    }
  }
  // A triangulation of n points round h holes has n + 2h - 2 triangles: room for all of them
  // at once, so a large cap's list is not grown and copied piece by piece.
  size_t expected = 0;
  for (const PolygonD& polygon : polygons) {
    expected += polygon.outer.size() - 2;
    for (const PathD& h : polygon.holes) expected += h.size() + 2;
  }
  result.triangles.reserve(expected);
  GeosContext ctx;
  for (const PolygonD& polygon : polygons) {
    if (kind == TriangulationKind::EarsWhereSimple && polygon.holes.empty() && SignedArea(polygon.outer) > 0.0 &&
        pointsApart(polygon.outer) && clipEars(polygon.outer, result.triangles))
      continue;
    GeometryPtr geometry = geosPolygon(ctx, polygon);
    GeometryPtr triangles(geometry ? GEOSConstrainedDelaunayTriangulation_r(ctx.handle, geometry.get()) : nullptr,
                          {ctx.handle});
    if (!triangles || !appendTriangles(ctx, triangles.get(), result.triangles)) {
      result.triangles.clear();
      result.error = ctx.error.empty() ? "the triangulation failed" : "the triangulation failed: " + ctx.error;
      return result;
    }
  }
  if (result.triangles.empty()) result.error = "the triangulation gave no triangle";
  return result;
}

PathsD PolygonsToPaths(const std::vector<PolygonD>& polygons)
{
  PathsD out;
  for (const PolygonD& p : polygons) {
    out.push_back(p.outer);
    out.insert(out.end(), p.holes.begin(), p.holes.end());
  }
  return out;
}

void BoundsD::add(const PathD& ring)
{
  for (const PointD& p : ring) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
}

BoundsD BoundsOf(const PathD& ring)
{
  BoundsD b;
  b.add(ring);
  return b;
}

BoundsD BoundsOf(const PathsD& rings)
{
  BoundsD b;
  for (const PathD& r : rings) b.add(r);
  return b;
}

double SignedArea(const PathD& ring)
{
  if (ring.size() < 3) return 0.0;
  double sum = 0.0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
  return 0.5 * sum;
}

} // namespace skivora::poly
