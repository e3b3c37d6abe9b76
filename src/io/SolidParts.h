#pragma once
// Building blocks shared by the solid builder and the text engraving: regions made strictly
// simple on the grid, the straight slab, and the bevelled ring sets with their walls.
#include "io/PlanarRegions.h"
#include "io/PolygonOps.h"
#include "io/SolidAssembly.h"
#include "io/SolidExtrusion.h"

#include <optional>
#include <string>
#include <vector>

namespace skivora::solid {

// Every ring of a solid lies on this grid (10^-6 mm), so the polygon operations meet exactly.
inline constexpr int kGridPrecision = 6;

// The region as strictly simple polygons on the grid (outer counter-clockwise, holes
// clockwise), by an even-odd union; polygons without area are left out.
std::vector<poly::PolygonD> NormalizeRegion(const TPolyRegion& region);
// The same for the region's rings as RegionToPathsD gives them.
std::vector<poly::PolygonD> NormalizeRings(const poly::PathsD& rings);
// The polygons with area, outer rings counter-clockwise and holes clockwise.
std::vector<poly::PolygonD> WithArea(std::vector<poly::PolygonD> polygons);
TPolyRegion ToRegion(const poly::PolygonD& polygon);
poly::PathD Reversed(poly::PathD ring);
poly::PathD SnapToGrid(const TPolygon& ring);

// Caps at zBottom and zTop and the walls between: the outer ring facing out, each hole facing in.
void AddSlab(SolidAssembly& assembly, const poly::PolygonD& polygon, double zBottom, double zTop);

// The ring sets of a bevel, each one strictly simple polygon on the grid.
struct BevelLevels {
  std::vector<poly::PolygonD> polygons; // outer rings start at matching points
  std::vector<double> z;                // rising
};
std::optional<BevelLevels> BevelLevelsOf(const poly::PolygonD& polygon, const TExtrudeSettings& settings,
                                         std::string& reason);
// The sloped and straight bands of the outer rings between the levels, and straight walls of
// the holes through all of them.
void AddBevelWalls(SolidAssembly& assembly, const BevelLevels& levels);

// The straight solid of one polygon from z = 0 to the height; when its caps cannot be
// triangulated it adds nothing and shows the warning once.
void AddFlat(const poly::PolygonD& polygon, const TExtrudeSettings& settings, TTriangleList& triangles,
             OpenShapeWarning& warning);
// The bevelled solid of one polygon, or nothing and false with the reason. A cap that cannot
// be triangulated also shows the warning once.
bool TryBevel(const poly::PolygonD& polygon, const TExtrudeSettings& settings, TTriangleList& triangles,
              std::string& reason, OpenShapeWarning& warning);
// Bevelled when the settings ask for a bevel and it can be built, else straight.
void AddPlainSolid(const poly::PolygonD& polygon, const TExtrudeSettings& settings, TTriangleList& triangles,
                   OpenShapeWarning& warning);

// True when degenerate triangles are skipped and this one's area is below the minimum.
bool SkippedAsDegenerate(const TVec3& a, const TVec3& b, const TVec3& c, const TExtrudeSettings& settings);

// Builds the assembly and appends its triangles, less those SkippedAsDegenerate; on failure
// appends nothing and returns the reason.
std::optional<std::string> BuildInto(SolidAssembly& assembly, TTriangleList& triangles,
                                     const TExtrudeSettings& settings);

// Runs add, which appends to the triangles; when it throws, what it had appended is taken back
// before the error goes on, so a failed solid never leaves a part of itself behind.
template <class Add> void AppendWhole(TTriangleList& triangles, Add&& add)
{
  const size_t first = triangles.size();
  try {
    add();
  } catch (...) {
    triangles.resize(first);
    throw;
  }
}

bool UsableHeight(double height);
bool WantsBevel(const TExtrudeSettings& settings);

} // namespace skivora::solid
