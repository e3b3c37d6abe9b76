#include "io/StlTemplate.h"

#include "io/SolidAssembly.h"
#include "io/SolidParts.h"
#include "io/TextEngraving.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace skivora {

namespace {

// Grid of the operations that cut the outline's pieces against each other, finer than the jig's
// own (kJigPrecision), so that their crossings lie on both edges.
constexpr int kFinePrecision = solid::kGridPrecision;
constexpr double kSliverArea = 0.01; // mm²
// How far engraved marks keep from the floor's walls, so that a mark never opens a wall.
constexpr double kMarkMargin = kTextRimMargin;

using poly::FillRule;
using poly::PathsD;
using poly::PolygonD;

PathsD toPaths(const std::vector<TPolygon>& polygons)
{
  PathsD paths;
  for (const TPolygon& p : polygons) {
    poly::PathD path = PolygonToPathD(p);
    if (path.size() >= 3) paths.push_back(std::move(path));
  }
  return paths;
}

PathsD rectPath(double left, double top, double right, double bottom)
{
  return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

PathsD outerBlock(const PathsD& unionPaths, const TRectF& bounds, const TSTLTemplateSettings& s)
{
  switch (s.OuterMode) {
  case TSTLTemplateOuterMode::omRectExplicit: {
    const double cx = (double(bounds.Left) + bounds.Right) / 2.0, cy = (double(bounds.Top) + bounds.Bottom) / 2.0;
    return rectPath(cx - s.OuterWidth / 2.0, cy - s.OuterHeight / 2.0, cx + s.OuterWidth / 2.0,
                    cy + s.OuterHeight / 2.0);
  }
  case TSTLTemplateOuterMode::omPatternOffset:
    return poly::InflatePaths(unionPaths, s.OuterMargin, poly::JoinKind::Round, 3.0, kJigPrecision, 0.0);
  case TSTLTemplateOuterMode::omRectMargin:
  default:
    return rectPath(bounds.Left - s.OuterMargin, bounds.Top - s.OuterMargin, bounds.Right + s.OuterMargin,
                    bounds.Bottom + s.OuterMargin);
  }
}

// Polygons with area on the fine grid; nothing for nothing.
std::vector<PolygonD> difference(const std::vector<PolygonD>& subject, const PathsD& clip, int precision)
{
  if (subject.empty()) return {};
  const PathsD s = poly::PolygonsToPaths(subject);
  if (clip.empty()) return solid::WithArea(poly::Union(s, FillRule::EvenOdd, precision));
  return solid::WithArea(poly::Difference(s, clip, FillRule::EvenOdd, precision));
}

PathsD withoutSlivers(const std::vector<PolygonD>& polygons)
{
  return DropSliverPaths(poly::PolygonsToPaths(polygons), kSliverArea);
}

// The holes through the floor as one set of rings: overlapping holes are one hole.
PathsD unitedHoles(const PathsD& holes)
{
  if (holes.empty()) return {};
  PathsD oriented;
  for (poly::PathD h : holes) {
    if (poly::SignedArea(h) < 0.0) std::reverse(h.begin(), h.end());
    oriented.push_back(std::move(h));
  }
  return poly::PolygonsToPaths(poly::Union(oriented, FillRule::NonZero, kJigPrecision));
}

// The index of the polygon of largest absolute area (the first on ties), or of the smallest.
size_t extremeAreaIndex(const std::vector<TPolygon>& polygons, bool largest)
{
  size_t best = 0;
  for (size_t i = 1; i < polygons.size(); ++i) {
    const double a = std::fabs(SignedArea2D(polygons[i])), b = std::fabs(SignedArea2D(polygons[best]));
    if (largest ? a > b : a < b) best = i;
  }
  return best;
}

bool ringInside(const TPolygon& inner, const TPolygon& outer)
{
  if (inner.empty()) return false;
  return std::all_of(inner.begin(), inner.end(), [&](const TPointF& p) { return PointInRing(p, outer); });
}

// Walls of a slab of the polygon (facing out of it) or of a void of its shape (facing into it).
void addWalls(SolidAssembly& assembly, const PolygonD& polygon, double zBottom, double zTop, bool isVoid)
{
  const auto outer = assembly.addRing(polygon.outer);
  assembly.addBand(outer, zBottom, outer, zTop, isVoid);
  for (const poly::PathD& h : polygon.holes) {
    const auto hole = assembly.addRing(solid::Reversed(h));
    assembly.addBand(hole, zBottom, hole, zTop, !isVoid);
  }
}

std::vector<PolygonD> polygonsOf(const PathsD& paths)
{
  if (paths.empty()) return {};
  return solid::WithArea(poly::Union(paths, FillRule::EvenOdd, kJigPrecision));
}

// Engraving marks gathered per floor polygon: the text regions whose outer ring starts inside
// the polygon's outer ring, mirrored for the underside, made into marks kMarkMargin inside
// `area` (EngravingMarks: overlapping texts make one mark, on a grid coarse enough that where a
// mark meets a hole no two points come so close that the welding of the saved file merges them).
std::vector<PolygonD> marksFor(const std::vector<PolygonD>& floor, const std::vector<TPolyRegion>& texts,
                               const std::vector<PolygonD>& area, bool onBottom)
{
  PathsD rings;
  for (const PolygonD& f : floor) {
    const TPolygon outer = PathDToPolygon(f.outer);
    const TRectF b = PolygonBounds(outer);
    for (const TPolyRegion& t : texts) {
      if (t.Outer.empty() || !PointInRing(t.Outer.front(), outer)) continue;
      const TPolyRegion placed = onBottom ? MirrorRegionX(t, (double(b.Left) + b.Right) / 2.0) : t;
      for (poly::PathD& r : RegionToPathsD(placed)) rings.push_back(std::move(r));
    }
  }
  return EngravingMarks(rings, poly::PolygonsToPaths(area), kMarkMargin);
}

void appendSlabs(const std::vector<PolygonD>& polygons, double zBottom, double zTop, TTriangleList& out)
{
  SolidAssembly assembly;
  for (const PolygonD& p : polygons) solid::AddSlab(assembly, p, zBottom, zTop);
  assembly.build(out);
}

} // namespace

TPointF AreaCentroid(const TPolygon& ring)
{
  if (ring.empty()) return {};
  if (ring.size() < 3) return ring.front();
  double a = 0.0, cx = 0.0, cy = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const TPointF& p = ring[i];
    const TPointF& q = ring[(i + 1) % ring.size()];
    const double c = double(p.x) * q.y - double(q.x) * p.y;
    a += c;
    cx += (double(p.x) + q.x) * c;
    cy += (double(p.y) + q.y) * c;
  }
  a /= 2.0;
  if (std::fabs(a) < 1e-9) return ring.front();
  return {float(cx / (6.0 * a)), float(cy / (6.0 * a))};
}

poly::PathD CirclePathD(int segments, const poly::PointD& centre, double radius)
{
  const int n = std::max(segments, 8);
  poly::PathD path;
  path.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * i / n;
    path.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
  }
  return path;
}

double PathDArea(const poly::PathD& path)
{
  return poly::SignedArea(path);
}

poly::PathsD DropSliverPaths(const poly::PathsD& paths, double minArea)
{
  poly::PathsD kept;
  for (const poly::PathD& p : paths)
    if (p.size() >= 3 && std::fabs(PathDArea(p)) >= minArea) kept.push_back(p);
  return kept;
}

TRectF PolygonsBounds(const std::vector<TPolygon>& polygons)
{
  bool any = false;
  TRectF r;
  for (const TPolygon& p : polygons)
    for (const TPointF& q : p) {
      if (!any) {
        r = {q.x, q.y, q.x, q.y};
        any = true;
      }
      r.Left = std::min(r.Left, q.x);
      r.Top = std::min(r.Top, q.y);
      r.Right = std::max(r.Right, q.x);
      r.Bottom = std::max(r.Bottom, q.y);
    }
  return r;
}

void FlipTrianglesZ(TTriangleList& triangles, double height)
{
  for (TTriangle3D& t : triangles) {
    t.A.Z = height - t.A.Z;
    t.B.Z = height - t.B.Z;
    t.C.Z = height - t.C.Z;
    std::swap(t.B, t.C);
  }
}

namespace {

// The pocket's depth: at most the block's height, the whole height when it is not positive.
double pocketDepthOf(const TSTLTemplateSettings& s)
{
  const double depth = std::min(s.PocketDepth, s.TotalHeight);
  return depth > 0.0 ? depth : s.TotalHeight;
}

} // namespace

bool JigPocketGoesThrough(const TSTLTemplateSettings& settings)
{
  return std::fabs(settings.TotalHeight - pocketDepthOf(settings)) < 1e-6;
}

TTriangleList BuildJigTemplate(const std::vector<TPolygon>& outlines, const TSTLTemplateSettings& s,
                               TTriangleList* textTriangles)
{
  TTriangleList out;
  if (outlines.empty() || !(s.TotalHeight > 0.0)) return out;
  const double height = s.TotalHeight;
  const double depth = pocketDepthOf(s);
  const bool throughCut = JigPocketGoesThrough(s);
  const double floorTop = height - depth;

  // The pattern: every outline, or the largest with the smallest one inside it cut through the
  // floor (a ring-shaped piece).
  std::vector<TPolygon> pattern;
  std::optional<TPolygon> innerContour;
  if (s.KeepNestedContours) {
    pattern = outlines;
  } else {
    const size_t largest = extremeAreaIndex(outlines, true);
    const size_t smallest = extremeAreaIndex(outlines, false);
    pattern = {outlines[largest]};
    if (smallest != largest && ringInside(outlines[smallest], outlines[largest])) innerContour = outlines[smallest];
  }

  const PathsD patternPaths = toPaths(pattern);
  if (patternPaths.empty()) return out;
  const std::vector<PolygonD> united = poly::Union(patternPaths, FillRule::EvenOdd, kJigPrecision);
  if (united.empty()) return out;
  PathsD unionPaths = poly::PolygonsToPaths(united);
  poly::BoundsD ub = poly::BoundsOf(unionPaths);
  const TRectF bounds(float(ub.minX), float(ub.minY), float(ub.maxX), float(ub.maxY));
  unionPaths = DropSliverPaths(unionPaths, kSliverArea);

  PathsD pocket = s.PocketGap > 1e-6
                      ? poly::InflatePaths(unionPaths, s.PocketGap, poly::JoinKind::Round, 3.0, kJigPrecision, 0.0)
                      : unionPaths;
  pocket = DropSliverPaths(pocket, kSliverArea);

  const std::vector<PolygonD> block = polygonsOf(outerBlock(unionPaths, bounds, s));
  if (block.empty()) return out;

  const int segments = std::max(4 * s.ArcSteps, 16);
  if (s.DebugMode >= 1 && s.DebugMode <= 3) {
    if (s.DebugMode != 2) appendSlabs(block, 0.0, height, out);
    if (s.DebugMode != 1) appendSlabs(polygonsOf(pocket), 0.0, height, out);
    if (s.FlipZForPreview) FlipTrianglesZ(out, height);
    return out;
  }

  const std::vector<PolygonD> rim = polygonsOf(withoutSlivers(difference(block, pocket, kJigPrecision)));
  SolidAssembly assembly;
  if (throughCut) {
    for (const PolygonD& p : rim) solid::AddSlab(assembly, p, 0.0, height);
    assembly.build(out);
    if (s.FlipZForPreview) FlipTrianglesZ(out, height);
    return out;
  }

  // Holes through the floor: the inner contour, the finger holes, the stitching holes.
  PathsD holes;
  if (innerContour) {
    poly::PathD p = PolygonToPathD(*innerContour);
    if (p.size() >= 3) holes.push_back(std::move(p));
  }
  if (s.FingerHoleAtCentroid && s.CentroidFingerDiameter > 0.0 && !pocket.empty()) {
    // The pocket ring of largest area: the pocket's own outline, whatever order the library
    // gives its rings in.
    const auto biggest = std::max_element(pocket.begin(), pocket.end(), [](const poly::PathD& a, const poly::PathD& b) {
      return std::fabs(PathDArea(a)) < std::fabs(PathDArea(b));
    });
    const TPointF c = AreaCentroid(PathDToPolygon(*biggest));
    holes.push_back(CirclePathD(segments, {c.x, c.y}, s.CentroidFingerDiameter / 2.0));
  }
  for (const TSTLTemplateFingerHole& h : s.CustomFingerHoles)
    if (h.Diameter > 0.0) holes.push_back(CirclePathD(segments, {h.X, h.Y}, h.Diameter / 2.0));
  for (const TPolygon& h : s.StitchHoles) {
    poly::PathD p = PolygonToPathD(h);
    if (p.size() >= 3) holes.push_back(std::move(p));
  }

  const std::vector<PolygonD> floor = polygonsOf(withoutSlivers(difference(block, unitedHoles(holes), kJigPrecision)));
  // Where the floor shows at the floor top (the pocket floor) and where the rim overhangs a hole.
  std::vector<PolygonD> floorUp = difference(floor, poly::PolygonsToPaths(rim), kFinePrecision);
  const std::vector<PolygonD> rimDown = difference(rim, poly::PolygonsToPaths(floor), kFinePrecision);
  std::vector<PolygonD> underside = floor;

  const bool engrave = s.EngraveDepth > 1e-6 && !s.EngraveContours.empty();
  if (engrave) {
    // A mark never goes deeper than 95 % of the floor.
    const double markDepth = std::min(s.EngraveDepth, 0.95 * floorTop);
    const std::vector<TPolyRegion> texts = BuildPolyRegions(s.EngraveContours);
    const std::vector<PolygonD> marks =
        markDepth > 1e-6 ? marksFor(floor, texts, s.EngraveOnBottom ? floor : floorUp, s.EngraveOnBottom)
                         : std::vector<PolygonD>{};
    if (!marks.empty()) {
      const PathsD markPaths = poly::PolygonsToPaths(marks);
      const double markBottom = s.EngraveOnBottom ? 0.0 : floorTop - markDepth;
      const double markTop = s.EngraveOnBottom ? markDepth : floorTop;
      if (s.EngraveOnBottom) {
        underside = difference(floor, markPaths, kFinePrecision);
        assembly.addCap(marks, markTop, false);
      } else {
        floorUp = difference(floorUp, markPaths, kFinePrecision);
        assembly.addCap(marks, markBottom, true);
      }
      for (const PolygonD& m : marks) addWalls(assembly, m, markBottom, markTop, true);
      if (textTriangles) appendSlabs(marks, markBottom, markTop, *textTriangles);
    }
  }

  assembly.addCap(underside, 0.0, false);
  if (!floorUp.empty()) assembly.addCap(floorUp, floorTop, true);
  if (!rimDown.empty()) assembly.addCap(rimDown, floorTop, false);
  assembly.addCap(rim, height, true);
  for (const PolygonD& p : floor) addWalls(assembly, p, 0.0, floorTop, false);
  for (const PolygonD& p : rim) addWalls(assembly, p, floorTop, height, false);
  if (assembly.build(out)) out.clear();

  if (s.FlipZForPreview) {
    FlipTrianglesZ(out, height);
    if (textTriangles) FlipTrianglesZ(*textTriangles, height);
  }
  return out;
}

} // namespace skivora
