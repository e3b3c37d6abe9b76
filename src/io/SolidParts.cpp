/*
 * Turns polygons into solids: rings are united and oriented, caps and walls are gathered in a
 * SolidAssembly, and building it appends the triangles that pass the area filter. AddPlainSolid
 * picks the route, trying TryBevel when a bevel is wanted and fits, and AddFlat otherwise or after
 * a failure. Polygons carry counter-clockwise outer rings and clockwise holes throughout, and the
 * wall code relies on this when it reverses the holes.
 */
#include "io/SolidParts.h"

#include "io/LocalBooleans.h"

#include <algorithm>
#include <cmath>

namespace skivora::solid {

namespace {

// Polygons whose outer ring encloses less than this (mm²) carry no solid worth building.
constexpr double kMinPolygonArea = 1e-9;

} // namespace

std::vector<poly::PolygonD> WithArea(std::vector<poly::PolygonD> polygons)
{
  // The area is taken without its sign because the rings are not oriented yet; a clockwise outer
  // ring must survive to be reversed below.
  std::erase_if(polygons, [](const poly::PolygonD& p) {
    return p.outer.size() < 3 || std::fabs(poly::SignedArea(p.outer)) < kMinPolygonArea;
  });
  for (poly::PolygonD& p : polygons) {
    if (poly::SignedArea(p.outer) < 0.0) std::reverse(p.outer.begin(), p.outer.end());
    std::erase_if(p.holes, [](const poly::PathD& h) { return h.size() < 3; });
    for (poly::PathD& h : p.holes)
      if (poly::SignedArea(h) > 0.0) std::reverse(h.begin(), h.end());
  }
  return polygons;
}

std::vector<poly::PolygonD> NormalizeRegion(const TPolyRegion& region)
{
  return NormalizeRings(RegionToPathsD(region));
}

std::vector<poly::PolygonD> NormalizeRings(const poly::PathsD& rings)
{
  if (rings.empty()) return {};
  // The count has every ring checked, as nothing is known about them yet; BevelLevelsOf passes 1
  // because only its outer ring is new.
  return WithArea(poly::UnionEvenOddLocal(rings, rings.size()));
}

// Region points are held in single precision, so coordinates can leave the grid on the way.
// BevelLevelsOf therefore snaps the stack's rings again.
TPolyRegion ToRegion(const poly::PolygonD& polygon)
{
  TPolyRegion region{PathDToPolygon(polygon.outer), {}};
  for (const poly::PathD& h : polygon.holes) region.Holes.push_back(PathDToPolygon(h));
  return region;
}

poly::PathD Reversed(poly::PathD ring)
{
  std::reverse(ring.begin(), ring.end());
  return ring;
}

poly::PathD SnapToGrid(const TPolygon& ring)
{
  constexpr double grid = 1e6;
  poly::PathD out;
  out.reserve(ring.size());
  for (const TPointF& p : ring) {
    // Rounds to the nearest millionth, so 1.2345678 becomes 1.234568.
    const poly::PointD q{std::round(double(p.x) * grid) / grid, std::round(double(p.y) * grid) / grid};
    // Points that fall together after rounding are kept once, and the line after the loop does the
    // same for the last and first. A tiny ring can therefore come back with fewer than 3 points,
    // and the caller has to expect that.
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  if (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

void AddSlab(SolidAssembly& assembly, const poly::PolygonD& polygon, double zBottom, double zTop)
{
  assembly.addSlabCaps({polygon}, zBottom, zTop);
  // The same ring id serves both heights, which makes the walls vertical and joins them point to
  // point.
  const auto outer = assembly.addRing(polygon.outer);
  assembly.addBand(outer, zBottom, outer, zTop, false);
  // A hole is walked counter-clockwise with the hole flag, so that its walls face into it.
  for (const poly::PathD& h : polygon.holes) {
    const auto hole = assembly.addRing(Reversed(h));
    assembly.addBand(hole, zBottom, hole, zTop, true);
  }
}

std::optional<BevelLevels> BevelLevelsOf(const poly::PolygonD& polygon, const TExtrudeSettings& settings,
                                         std::string& reason)
{
  // Fewer than two levels leave no wall to build. BuildBevelStack normally says why; the text
  // below covers an empty reason.
  const TBevelStack stack = BuildBevelStack(ToRegion(polygon), settings, reason);
  if (stack.size() < 2) {
    if (reason.empty()) reason = "the bevel has fewer than two ring sets";
    return std::nullopt;
  }
  BevelLevels levels;
  for (const TBevelStackItem& item : stack) {
    // The holes are not inset: an inset outer ring that reaches a hole cannot carry it.
    poly::PathsD rings{SnapToGrid(OrientCCW(item.Region.Outer))};
    for (const TPolygon& h : item.Region.Holes) rings.push_back(SnapToGrid(OrientCW(h)));
    // The holes come from a simple polygon: only the new outer ring needs checking.
    std::vector<poly::PolygonD> simple = poly::UnionEvenOddLocal(rings, 1);
    // Under the even-odd rule the part of a hole outside the shrunken outer ring turns into a
    // filled polygon of its own. A hole 1 mm from the edge with an inset of 2 sticks out this way
    // and is caught here.
    if (simple.size() != 1 || simple[0].holes.size() != item.Region.Holes.size()) {
      reason = "the bevel reaches a hole";
      return std::nullopt;
    }
    // The union may start a ring elsewhere: keep the stack's own outer ring, aligned with its
    // neighbours, for the walls; the cap is the union, with the same points.
    simple[0].outer = rings[0];
    levels.polygons.push_back(std::move(simple[0]));
    levels.z.push_back(item.Z);
  }
  return levels;
}

// Needs at least one level, since front() and back() are read without a check; BevelLevelsOf
// returns no fewer than two.
void AddBevelWalls(SolidAssembly& assembly, const BevelLevels& levels)
{
  // Each outer ring is registered once, so the band below a level and the band above it share one
  // id.
  std::vector<SolidAssembly::RingId> outers;
  for (const poly::PolygonD& p : levels.polygons) outers.push_back(assembly.addRing(p.outer));
  // Neighbouring levels make one band each, so 7 levels give 6. A pair less than 1e-9 apart in z
  // is passed over, as its wall would have practically no height.
  for (size_t k = 0; k + 1 < levels.polygons.size(); ++k)
    if (levels.z[k + 1] - levels.z[k] >= 1e-9)
      assembly.addBand(outers[k], levels.z[k], outers[k + 1], levels.z[k + 1], false);
  // Every level holds the same holes, so each gets one straight wall through the whole height.
  for (const poly::PathD& h : levels.polygons.front().holes) {
    const auto hole = assembly.addRing(Reversed(h));
    assembly.addBand(hole, levels.z.front(), hole, levels.z.back(), true);
  }
}

bool SkippedAsDegenerate(const TVec3& a, const TVec3& b, const TVec3& c, const TExtrudeSettings& settings)
{
  return settings.SkipDegenerate && TriangleArea(a, b, c) < settings.MinTriangleArea;
}

// A returned value means failure, so callers test it the opposite way round from a bool result.
std::optional<std::string> BuildInto(SolidAssembly& assembly, TTriangleList& triangles,
                                     const TExtrudeSettings& settings)
{
  // Marks where this solid begins, so that the filter below never touches triangles the caller
  // already had.
  const size_t first = triangles.size();
  if (auto error = assembly.build(triangles)) return error;
  if (settings.SkipDegenerate) {
    const auto kept =
        std::remove_if(triangles.begin() + std::ptrdiff_t(first), triangles.end(),
                       [&](const TTriangle3D& t) { return SkippedAsDegenerate(t.A, t.B, t.C, settings); });
    triangles.erase(kept, triangles.end());
  }
  return std::nullopt;
}

void AddFlat(const poly::PolygonD& polygon, const TExtrudeSettings& settings, TTriangleList& triangles,
             OpenShapeWarning& warning)
{
  SolidAssembly assembly;
  assembly.setRingsApart();
  AddSlab(assembly, polygon, 0.0, settings.Height);
  if (BuildInto(assembly, triangles, settings)) warning.showOnce();
}

// Exceptions end here as a reason and false, which lets AddPlainSolid go on to the straight solid.
// AddFlat has no such catch: its errors travel up to the caller.
bool TryBevel(const poly::PolygonD& polygon, const TExtrudeSettings& settings, TTriangleList& triangles,
              std::string& reason, OpenShapeWarning& warning)
{
  try {
    const std::optional<BevelLevels> levels = BevelLevelsOf(polygon, settings, reason);
    if (!levels) return false;
    SolidAssembly assembly;
    assembly.addCap({levels->polygons.front()}, levels->z.front(), false);
    assembly.addCap({levels->polygons.back()}, levels->z.back(), true);
    AddBevelWalls(assembly, *levels);
    // The warning appears even though AddPlainSolid may still succeed with the straight solid
    // afterwards.
    if (auto error = BuildInto(assembly, triangles, settings)) {
      reason = *error;
      warning.showOnce();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
}

void AddPlainSolid(const poly::PolygonD& polygon, const TExtrudeSettings& settings, TTriangleList& triangles,
                   OpenShapeWarning& warning)
{
  std::string reason;
  // The reason is dropped here; a failed bevel has appended nothing, so the flat solid starts from
  // an unchanged list.
  if (WantsBevel(settings) && TryBevel(polygon, settings, triangles, reason, warning)) return;
  AddFlat(polygon, settings, triangles, warning);
}

bool UsableHeight(double height)
{
  // The finite check is there for infinity, which would pass the comparison with 0.
  return std::isfinite(height) && height > 0.0;
}

bool WantsBevel(const TExtrudeSettings& settings)
{
  const bool wanted = settings.TopEdgeKind() != TEdgeKind::None || settings.BottomEdgeKind() != TEdgeKind::None;
  // The same strict limit as in BuildBevelStack: bevels of 2 and 3 under a height of 5 go straight
  // to the flat solid.
  return wanted && settings.TopEdgeSize() + settings.BottomEdgeSize() < settings.Height;
}

} // namespace skivora::solid
