#pragma once
// Makes rings that meet share their points. A closed mesh needs every edge to be used by two
// triangles: where a point of one ring lies on an edge of another (a cut point on a wall ring,
// the corner of a neighbouring cap piece, a text outline touching a piece's outline), the edge
// must be split there, or the two sides of the seam would not match. This adds each such point
// to the edge it lies on, in order along the edge.
#include "io/PolygonOps.h"

#include <vector>

namespace skivora {

// Distance (mm) within which a point counts as lying on an edge; a point this close to an end
// of the edge is left to the welding instead.
inline constexpr double kOnEdgeTolerance = 1e-5;

// Every ring gains the points of all the rings (its own included) that lie on its edges, or only
// those of `candidates` when given (the caller knows that no other point can lie on an edge).
// Returns for each ring the positions its own points have in it afterwards.
std::vector<std::vector<size_t>> ConformRings(const std::vector<poly::PathD*>& rings,
                                              const std::vector<poly::PointD>* candidates = nullptr);

} // namespace skivora
