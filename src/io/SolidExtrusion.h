#pragma once
// The solid builder: one planar region (an outer ring with holes) becomes the triangles of a
// closed solid of a given height, either straight or with its edges at z = 0 (the face the
// export dialog calls the top) and z = Height (its bottom) chamfered or rounded. Only the outer
// ring is bevelled; holes keep straight walls.
//
// Before any cap or wall is built the region is made strictly simple (no ring touches itself or
// another) on a 1e-6 mm grid and its rings are oriented, so a region drawn clockwise gets the
// same solid as one drawn counter-clockwise. Every solid is built in a list of its own and only
// appended when complete: a failure never leaves part of a solid behind.
#include "io/OpenShapeWarning.h"
#include "io/PlanarRegions.h"
#include "io/Triangle3D.h"

#include <string>
#include <vector>

namespace skivora {

enum class TEdgeKind { None = 0, Chamfer = 1, Fillet = 2 };

struct TExtrudeSettings {
  double Height = 5.0;        // thickness (mm)
  double BottomChamfer = 0.0; // chamfer of the edge at z = Height
  double TopChamfer = 0.0;    // chamfer of the edge at z = 0
  double BottomFillet = 0.0;  // fillet radius of the edge at z = Height
  double TopFillet = 0.0;     // fillet radius of the edge at z = 0
  int FilletSteps = 6;        // used clamped to 2..16
  bool SkipDegenerate = true; // drop triangles smaller than MinTriangleArea
  double MinTriangleArea = 1e-8;

  static TExtrudeSettings Init() { return {}; }

  // Fillet when its radius exceeds 1e-9, else chamfer when its size does, else none.
  TEdgeKind TopEdgeKind() const;
  TEdgeKind BottomEdgeKind() const;
  // The fillet radius, the chamfer size or 0.
  double TopEdgeSize() const;
  double BottomEdgeSize() const;
  int ClampedFilletSteps() const;
};

// A region moved inwards or outwards; invalid with a short reason when the offset vanished,
// split or grew too many points.
struct TOffsetRegion {
  bool Valid = false;
  std::string Reason;
  TPolygon Outer;
  std::vector<TPolygon> Holes;
};

// One ring set of a bevel: the region at height Z, its outer ring moved in by InsetAmount.
struct TBevelStackItem {
  TOffsetRegion Region;
  double Z = 0.0;
  double InsetAmount = 0.0;
};
using TBevelStack = std::vector<TBevelStackItem>; // ordered by rising Z

// The most points an inset outer ring may have before a bevel is given up.
inline constexpr size_t kMaxInsetRingPoints = 200;

// Appends (a, b, c) unless degenerate triangles are skipped and its area is below the minimum.
void AddTriangleChecked(const TVec3& a, const TVec3& b, const TVec3& c, TTriangleList& triangles,
                        const TExtrudeSettings& settings);

// Appends the solid of the region: bevelled when a bevel is asked for and fits (sizes summing
// to less than the height), straight otherwise or when the bevel cannot be built. A region whose
// caps cannot be triangulated adds nothing and shows the open-shape warning once. Throws
// poly::PolygonError for coordinates the polygon library cannot take; nothing is added then.
void AddRegionExtrude(const TPolyRegion& region, const TExtrudeSettings& settings, TTriangleList& triangles,
                      OpenShapeWarning& warning);

// Appends the bevelled solid and returns true, or adds nothing and returns false with the
// reason. A cap that cannot be triangulated also shows the open-shape warning once.
bool TryAddBeveledExtrude(const TPolyRegion& region, const TExtrudeSettings& settings, TTriangleList& triangles,
                          std::string& reason, OpenShapeWarning& warning);

// The ring sets of the bevel from z = 0 to z = Height, or an empty stack with the reason.
TBevelStack BuildBevelStack(const TPolyRegion& region, const TExtrudeSettings& settings, std::string& reason);

// The region offset by distance (negative shrinks), with miter joins, its points rounded to
// 0.01 mm. Valid only when exactly one region with an outer ring of 3 to 200 points remains.
TOffsetRegion InsetRegion(const TPolyRegion& region, double distance);

// The walls between two stack items: the outer rings (made counter-clockwise) facing out, and
// each pair of holes (made counter-clockwise) facing into the hole.
void LoftRegions(const TBevelStackItem& lower, const TBevelStackItem& upper, const TExtrudeSettings& settings,
                 double zLower, double zUpper, TTriangleList& triangles);
// The walls between ring a at za and ring b at zb: point by point for equal counts, else by
// stepping along both rings (each keeping its points) from matching start points.
void LoftRings(const TPolygon& a, const TPolygon& b, const TExtrudeSettings& settings, double za, double zb, bool hole,
               TTriangleList& triangles);

} // namespace skivora
