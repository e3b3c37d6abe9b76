#pragma once
// Stitching holes in an exported piece only ever remove material. Each hole outline is cut out
// of every piece it touches: a hole well inside leaves a hole, one across the piece's edge a
// notch, holes that overlap remove their union, and a hole outside every piece changes nothing.
// A hole never becomes a body of its own and never makes a piece vanish.
#include "io/PlanarRegions.h"

#include <vector>

namespace skivora {

// The pieces (outer rings with the holes drawn in them) with the stitching holes cut out, as
// strictly simple regions on the 1e-6 mm grid: outer rings counter-clockwise, holes clockwise. A
// piece that a hole cuts in two gives two regions.
std::vector<TPolyRegion> CutStitchHoles(const std::vector<TPolyRegion>& pieces, const std::vector<TPolygon>& holes);

} // namespace skivora
