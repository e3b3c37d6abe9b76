/*
 * Builds triangle lists for straight or bevelled solids from planar regions. AddRegionExtrude is
 * tolerant: it makes the rings simple and passes each polygon to the helpers in solid, which fall
 * back to straight walls when a bevel fails. TryAddBeveledExtrude insists on the bevelled path and
 * gives up as a whole with a reason. Both get their ring sets from BuildBevelStack, which calls
 * InsetRegion for the shrunken levels. LoftRegions and LoftRings stitch walls straight from given
 * rings and do not use that stack builder.
 */
#include "io/SolidExtrusion.h"

#include "io/SolidParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {

namespace {

constexpr double kEdgeEpsilon = 1e-9;
constexpr float kCleanTolerance = 1e-6f;

// The fillet is tested first, so it wins when both are set: fillet 1 with chamfer 2 gives Fillet,
// and edgeSize then returns 1. Negative and NaN sizes fail both tests and count as no edge.
TEdgeKind edgeKind(double fillet, double chamfer)
{
  if (fillet > kEdgeEpsilon) return TEdgeKind::Fillet;
  if (chamfer > kEdgeEpsilon) return TEdgeKind::Chamfer;
  return TEdgeKind::None;
}

// Goes through edgeKind so that the size always belongs to the kind chosen there. A size at or
// below the threshold comes back as exactly 0 and takes nothing from the height.
double edgeSize(double fillet, double chamfer)
{
  switch (edgeKind(fillet, chamfer)) {
  case TEdgeKind::Fillet:
    return fillet;
  case TEdgeKind::Chamfer:
    return chamfer;
  case TEdgeKind::None:
    break;
  }
  return 0.0;
}

TOffsetRegion invalid(std::string reason)
{
  TOffsetRegion r;
  r.Reason = std::move(reason);
  return r;
}

} // namespace

TEdgeKind TExtrudeSettings::TopEdgeKind() const
{
  return edgeKind(TopFillet, TopChamfer);
}

TEdgeKind TExtrudeSettings::BottomEdgeKind() const
{
  return edgeKind(BottomFillet, BottomChamfer);
}

double TExtrudeSettings::TopEdgeSize() const
{
  return edgeSize(TopFillet, TopChamfer);
}

double TExtrudeSettings::BottomEdgeSize() const
{
  return edgeSize(BottomFillet, BottomChamfer);
}

int TExtrudeSettings::ClampedFilletSteps() const
{
  // The lower bound also keeps BuildBevelStack's fillet loops from dividing by zero.
  return std::clamp(FilletSteps, 2, 16);
}

void AddTriangleChecked(const TVec3& a, const TVec3& b, const TVec3& c, TTriangleList& triangles,
                        const TExtrudeSettings& settings)
{
  if (!solid::SkippedAsDegenerate(a, b, c, settings)) triangles.push_back({a, b, c});
}

void AddRegionExtrude(const TPolyRegion& region, const TExtrudeSettings& settings, TTriangleList& triangles,
                      OpenShapeWarning& warning)
{
  if (!solid::UsableHeight(settings.Height)) return;
  // Converting and normalizing the rings happens before anything is appended, so an exception from
  // either leaves the caller's list as it was.
  const poly::PathsD rings = RegionToPathsD(region);
  if (rings.empty()) return;
  const std::vector<poly::PolygonD> polygons = solid::NormalizeRings(rings);
  // Rings that enclose nothing once made simple (an outline with a hole of its own shape) give
  // no solid: the user hears of it like of a cap that cannot be closed.
  if (polygons.empty()) warning.showOnce();
  // The rollback spans all polygons of the region: if the second one throws, the triangles of the
  // first go too. A cap that cannot be closed does not throw but ends in the warning, so the other
  // polygons stay.
  solid::AppendWhole(triangles, [&] {
    for (const poly::PolygonD& polygon : polygons) solid::AddPlainSolid(polygon, settings, triangles, warning);
  });
}

bool TryAddBeveledExtrude(const TPolyRegion& region, const TExtrudeSettings& settings, TTriangleList& triangles,
                          std::string& reason, OpenShapeWarning& warning)
{
  // BevelLevelsOf fills in a reason of its own only when this is empty, so old text must not
  // linger.
  reason.clear();
  if (!solid::UsableHeight(settings.Height)) {
    reason = "the height is not positive";
    return false;
  }
  // TryBevel appends polygon by polygon. Collecting here means that a failure at the second
  // polygon leaves the caller's list without the first.
  TTriangleList solidTriangles;
  std::vector<poly::PolygonD> polygons;
  try {
    polygons = solid::NormalizeRegion(region);
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
  if (polygons.empty()) {
    reason = "the region has no area";
    return false;
  }
  // WantsBevel is not asked here. With neither edge set the stack is the base ring at z = 0 and at
  // the height, which gives a straight solid and true.
  for (const poly::PolygonD& polygon : polygons)
    if (!solid::TryBevel(polygon, settings, solidTriangles, reason, warning)) return false;
  triangles.insert(triangles.end(), solidTriangles.begin(), solidTriangles.end());
  return true;
}

TBevelStack BuildBevelStack(const TPolyRegion& region, const TExtrudeSettings& settings, std::string& reason)
{
  const double s = settings.TopEdgeSize();
  const double t = settings.BottomEdgeSize();
  const double h = settings.Height;
  const int n = settings.ClampedFilletSteps();
  // Written as a negation so that NaN is refused too. Equality is refused as well: height 5 takes
  // bevels of 2 and 2, with a straight band from z = 2 to 3, but not 2 and 3.
  if (!(h > s + t)) {
    reason = "the bevels do not fit under the height";
    return {};
  }
  const TOffsetRegion base = InsetRegion(region, 0.0);
  if (base.Outer.size() < 3) {
    reason = "the outer ring has fewer than 3 points";
    return {};
  }
  // Every inset ring is rotated to start near this point, so that the walls between levels pair
  // matching corners instead of twisting. The size check above must come first, because front()
  // needs a point.
  const TPointF baseStart = OrientCCW(CleanPolygon(base.Outer, kCleanTolerance)).front();
  bool failed = false;
  // Gives the ring set moved in by x; below 0.001 that is the base itself, with its exact points.
  // A failure does not stop the loops: the first reason is kept, and the flag empties the whole
  // stack at the end.
  auto insetAt = [&](double x) {
    if (x < 0.001) return base;
    // The holes are held back because a negative offset would widen them; the base's holes are put
    // back afterwards.
    TOffsetRegion r = InsetRegion(TPolyRegion{region.Outer, {}}, -x);
    if (!r.Valid) {
      if (!failed) reason = "inset by " + std::to_string(x) + ": " + r.Reason;
      failed = true;
      return r;
    }
    r.Outer = RotateRingToNearest(baseStart, OrientCCW(CleanPolygon(r.Outer, kCleanTolerance)));
    r.Holes = base.Holes;
    return r;
  };

  TBevelStack stack;
  switch (settings.TopEdgeKind()) {
  case TEdgeKind::None:
    stack.push_back({base, 0.0, 0.0});
    break;
  case TEdgeKind::Chamfer:
    stack.push_back({insetAt(s), 0.0, s});
    stack.push_back({base, s, 0.0});
    break;
  case TEdgeKind::Fillet:
    for (int k = 0; k <= n; ++k) {
      // A quarter circle from full inset at z = 0 to none at z = s. With s = 1 and n = 2 the
      // levels are z 0, 0.293 and 1 with insets 1, 0.293 and 0.
      const double a = double(k) / n * std::numbers::pi / 2.0;
      const double inset = (1.0 - std::sin(a)) * s;
      stack.push_back({insetAt(inset), (1.0 - std::cos(a)) * s, inset});
    }
    break;
  }
  switch (settings.BottomEdgeKind()) {
  case TEdgeKind::None:
    stack.push_back({base, h, 0.0});
    break;
  case TEdgeKind::Chamfer:
    stack.push_back({base, h - t, 0.0});
    stack.push_back({insetAt(t), h, t});
    break;
  case TEdgeKind::Fillet:
    for (int k = 0; k <= n; ++k) {
      // The mirrored quarter circle, starting at h - t so that z keeps rising. With t = 1, h = 5
      // and n = 2 the levels are z 4, 4.707 and 5 with insets 0, 0.293 and 1.
      const double a = double(k) / n * std::numbers::pi / 2.0;
      const double inset = (1.0 - std::cos(a)) * t;
      stack.push_back({insetAt(inset), std::sin(a) * t + (h - t), inset});
    }
    break;
  }
  if (failed) return {};
  return stack;
}

TOffsetRegion InsetRegion(const TPolyRegion& region, double distance)
{
  // Without an offset the outline is only cleaned, and the result is marked valid whatever its
  // point count. That is why BuildBevelStack checks for 3 points itself.
  if (std::fabs(distance) < 1e-12) {
    TOffsetRegion r;
    r.Valid = true;
    r.Outer = CleanPolygon(region.Outer, kCleanTolerance);
    r.Holes = region.Holes;
    return r;
  }
  const poly::PathsD paths = RegionToPathsD(region);
  if (paths.empty()) return invalid("the region has no ring");
  const poly::PathsD offset = poly::SimplifyPaths(
      poly::InflatePaths(paths, distance, poly::JoinKind::Miter, 3.0, solid::kGridPrecision, 0.0), 2);
  if (offset.empty()) return invalid("the offset vanished");
  // The union sorts the offset rings into polygons with their holes, which shows whether the
  // region fell apart: a neck 1 mm wide shrunk by 0.6 from both sides closes and leaves two parts.
  const std::vector<poly::PolygonD> simple = poly::Union(offset, poly::FillRule::EvenOdd, solid::kGridPrecision);
  if (simple.size() != 1) return invalid("the offset has " + std::to_string(simple.size()) + " parts");
  TOffsetRegion r;
  r.Outer = CleanPolygon(PathDToPolygon(simple[0].outer), kCleanTolerance);
  if (r.Outer.size() < 3 || r.Outer.size() > kMaxInsetRingPoints)
    return invalid("the offset outer ring has " + std::to_string(r.Outer.size()) + " points");
  for (const poly::PathD& h : simple[0].holes) r.Holes.push_back(PathDToPolygon(h));
  r.Valid = true;
  return r;
}

void LoftRegions(const TBevelStackItem& lower, const TBevelStackItem& upper, const TExtrudeSettings& settings,
                 double zLower, double zUpper, TTriangleList& triangles)
{
  LoftRings(OrientCCW(CleanPolygon(lower.Region.Outer, kCleanTolerance)),
            OrientCCW(CleanPolygon(upper.Region.Outer, kCleanTolerance)), settings, zLower, zUpper, false, triangles);
  // Holes run counter-clockwise here: with the hole flag their walls then face into the hole.
  for (size_t i = 0; i < lower.Region.Holes.size() && i < upper.Region.Holes.size(); ++i)
    LoftRings(OrientCCW(CleanPolygon(lower.Region.Holes[i], kCleanTolerance)),
              OrientCCW(CleanPolygon(upper.Region.Holes[i], kCleanTolerance)), settings, zLower, zUpper, true,
              triangles);
}

void LoftRings(const TPolygon& a, const TPolygon& b, const TExtrudeSettings& settings, double za, double zb, bool hole,
               TTriangleList& triangles)
{
  auto toPath = [](const TPolygon& ring) {
    poly::PathD out;
    for (const TPointF& p : CleanPolygon(ring, kCleanTolerance)) out.push_back({double(p.x), double(p.y)});
    return out;
  };
  // The band goes into a list of its own first, since each triangle still has to pass the area
  // filter.
  TTriangleList raw;
  StitchBand(toPath(a), za, toPath(b), zb, hole, raw);
  for (const TTriangle3D& t : raw) AddTriangleChecked(t.A, t.B, t.C, triangles, settings);
}

} // namespace skivora
