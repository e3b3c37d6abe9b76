#pragma once
// Splits a simple ring by an axis-parallel line, by walking it: where the ring crosses the line a
// point is added (on the 1e-6 mm grid); along the line the crossings, in order, pair up as the
// stretches that lie inside the ring, and each half runs along its side of the ring and across
// those stretches.
#include "io/PolygonOps.h"

#include <optional>
#include <vector>

namespace skivora {

// The pieces of the ring (on the grid, no point on the line) on both sides of the line x = value
// (alongX) or y = value, low side first. Empty when the crossings do not pair up cleanly (two
// at the same place): the caller then needs the polygon library.
std::optional<std::vector<poly::PolygonD>> SplitRing(const poly::PathD& ring, bool alongX, double value);
// The same for the rings of a strictly simple polygon that the line crosses (the outer ring
// counter-clockwise, holes clockwise): the walk goes on from one ring to another across the
// stretches between them, so every piece is an outer ring without holes.
std::optional<std::vector<poly::PolygonD>> SplitRings(const poly::PathsD& rings, bool alongX, double value);

} // namespace skivora
