#pragma once
// Boolean operations that hand the polygon library only the rings that meet. Clipper's sweep
// slows with every ring that is open at the same time (a pattern piece with 200 stitching holes
// takes it tens of milliseconds), while rings that come nowhere near each other can be combined
// by their nesting alone. These give the same results as the facade's operations of the same
// names, by the even-odd rule, on the 1e-6 mm grid (precision 6).
#include "io/PolygonOps.h"

#include <optional>
#include <vector>

namespace skivora::poly {

// Sorts rings that do not cross (they may touch at points) into polygons by the even-odd rule: a ring inside an
// even number of the others is an outer ring (made counter-clockwise), inside an odd number a
// hole (made clockwise) of the ring just around it.
std::vector<PolygonD> NestEvenOdd(PathsD rings);

// Union by the even-odd rule. Rings from firstKnownSimple on are known to be simple and on the
// grid already; one that meets no other ring is taken as it is.
std::vector<PolygonD> UnionEvenOddLocal(const PathsD& rings, size_t firstKnownSimple);

// The strictly simple polygons (all on the grid) intersected with / less the clip rings by the
// even-odd rule. Rings of the polygons whose bounds miss the clip's pass through untouched.
std::vector<PolygonD> IntersectLocal(const std::vector<PolygonD>& polygons, const PathsD& clip);
std::vector<PolygonD> DifferenceLocal(const std::vector<PolygonD>& polygons, const PathsD& clip);
// The strictly simple polygons (all on the grid) with the cutters cut out of them. A cutter
// only ever removes material: one across an edge leaves a notch, cutters that overlap remove
// their union, and a cutter outside the polygons (or inside one of their holes) changes nothing.
// Only the rings that meet each other are handed to the polygon library, so cutters that lie
// well inside a polygon become its holes as they are. Cutters must be simple and on the grid.
std::vector<PolygonD> CutOutLocal(const std::vector<PolygonD>& polygons, PathsD cutters);

// The simple outer ring (counter-clockwise, on the grid) less the clip rings (simple, on the grid,
// none crossing another), worked tile by tile, each tile with a few clip rings, and the tiles'
// rings joined again along the lines between them. Nothing when there are few clip rings, no
// line fits or the rings do not join up cleanly: the caller then asks the polygon library.
std::optional<PathsD> DifferenceByTiles(const PathD& outer, const PathsD& clip);

} // namespace skivora::poly
