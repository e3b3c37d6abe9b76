#pragma once
// Cuts a large polygon into small pieces for triangulation. The triangulator slows sharply with
// many holes and many points (a plate with 200 round holes takes seconds), while small hole-free
// pieces go fast: a polygon is halved by straight cuts through its holes, or across its longer
// side, until each piece is small. The pieces cover the polygon exactly; the points where the
// cuts cross its rings are new points on those rings, which the caller must add to the walls
// (RingConformer does).
#include "io/PolygonOps.h"

#include <vector>

namespace skivora {

// Pieces of at most this many points are triangulated whole; a piece with holes only when it is
// smaller still. Past a cut depth of 24 (16 million pieces) a piece is kept as it is.
inline constexpr size_t kMaxPiecePoints = 64;
inline constexpr size_t kMaxPieceWithHolesPoints = 24;

// The polygon (outer counter-clockwise, holes clockwise, points on the 1e-6 mm grid) in pieces
// whose points lie on the same grid. A polygon that is already small comes back as it is. The
// points the cuts add to the rings are appended to `added` when given (a point may come more
// than once); every other point of the pieces is one of the polygon's.
std::vector<poly::PolygonD> CutIntoPieces(const poly::PolygonD& polygon, std::vector<poly::PointD>* added = nullptr);

} // namespace skivora
