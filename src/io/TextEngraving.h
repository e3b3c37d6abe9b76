#pragma once
// Text engraved into an extruded piece: each text region (a glyph outline with its counters as
// holes) becomes a pocket of a given depth in the piece's top face (z = 0) or bottom face
// (z = Height), with a floor and walls facing into the pocket. For printing in two colours the
// same text regions can be built as separate bodies that fill the pockets exactly.
//
// Text is turned into marks first (EngravingMarks), so that a pocket never cuts the piece's walls
// or its holes' walls: it stays kTextRimMargin inside the piece's face (the piece less its holes;
// on a bevelled piece the narrowest ring set over the pocket's depth). The pockets are then holes
// of the engraved face that touch nothing, and their walls, floors and the face meet edge for
// edge whatever the text overlaps. Bottom-face text comes already mirrored by the caller
// (MirrorRegionX).
#include "io/OpenShapeWarning.h"
#include "io/PlanarRegions.h"
#include "io/SolidExtrusion.h"
#include "io/Triangle3D.h"

#include <vector>

namespace skivora {

// How far a pocket stays from the walls of the face it is cut into (mm).
inline constexpr double kTextRimMargin = 0.05;
// Marks are opened by this much (shrunk, then grown back), so that no two of them, and no mark
// with itself, meet at a single point: the walls there would share an edge four ways.
inline constexpr double kMarkOpening = 0.03;
// Marks lie on this grid (0.01 mm): two of their points are never so close that the welding of
// the saved file merges them, which would tear the walls and caps they share.
inline constexpr int kMarkPrecision = 2;

// The marks the text rings (outer rings counter-clockwise, counters clockwise) make in the area
// (rings by the even-odd rule): the rings united by the non-zero rule, so that counters stay open
// and overlapping texts add up, clipped to the area shrunk by the margin, and opened by
// kMarkOpening, all on the kMarkPrecision grid. Strictly simple polygons with area.
std::vector<poly::PolygonD> EngravingMarks(const poly::PathsD& textRings, const poly::PathsD& area, double margin);

enum class TCapFacing { Up, Down };

// The depth a pocket gets: at most 95 % of the height.
double EngravingDepth(const TExtrudeSettings& settings, double depth);

// Appends the piece with pockets for the text regions, on the bottom face (z = Height) or the
// top face (z = 0). With a depth of 0 or less, or no text inside the piece, it is
// AddRegionExtrude. A piece whose caps cannot be triangulated is extruded flat without its text
// and shows the open-shape warning once.
void AddEngravedExtrude(const TPolyRegion& piece, const std::vector<TPolyRegion>& texts, bool onBottom,
                        TTriangleList& triangles, const TExtrudeSettings& settings, double depth,
                        OpenShapeWarning& warning);

// The separate text bodies for two-colour printing: each text region clipped as for the pocket
// and extruded straight through the pocket's depth, so that it fills the pocket exactly.
void AddTextBodies(const TPolyRegion& piece, const std::vector<TPolyRegion>& texts, bool onBottom,
                   TTriangleList& triangles, const TExtrudeSettings& settings, double depth, OpenShapeWarning& warning);

// Triangulates the paths (nested by the even-odd rule) and adds the triangles at the height;
// false, adding nothing, when they cannot be triangulated.
bool AddCapAtHeight(const poly::PathsD& paths, TCapFacing facing, double height, TTriangleList& triangles,
                    const TExtrudeSettings& settings);
// The walls of the ring (cleaned) between the two heights; without the hole flag they face to
// the right of the ring's direction, with it to the left.
void AddWallStrip(const TPolygon& ring, bool hole, double lower, double upper, TTriangleList& triangles,
                  const TExtrudeSettings& settings);
// Adds dz to every vertex of the triangles from index first on.
void ShiftTrianglesZ(TTriangleList& triangles, size_t first, double dz);
// The region mirrored about the line x = x0, each ring reversed so that it keeps its orientation.
TPolyRegion MirrorRegionX(const TPolyRegion& region, double x0);

} // namespace skivora
