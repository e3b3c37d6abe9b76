/*
 * Cuts hole outlines out of pieces. The holes are snapped to the grid once, with their bounds kept
 * beside them; each piece is then normalized, cut by the holes whose bounds meet its own, and
 * turned back into regions.
 */
#include "io/StitchHoleCutter.h"

#include "io/LocalBooleans.h"
#include "io/SolidParts.h"

namespace skivora {

std::vector<TPolyRegion> CutStitchHoles(const std::vector<TPolyRegion>& pieces, const std::vector<TPolygon>& holes)
{
  poly::PathsD cutters;
  std::vector<poly::BoundsD> cutterBounds;
  for (const TPolygon& h : holes) {
    poly::PathD ring = solid::SnapToGrid(h);
    // Skipping before both pushes keeps the two lists in step, index by index.
    if (ring.size() < 3) continue;
    cutterBounds.push_back(poly::BoundsOf(ring));
    cutters.push_back(std::move(ring));
  }
  std::vector<TPolyRegion> out;
  for (const TPolyRegion& piece : pieces) {
    const std::vector<poly::PolygonD> polygons = solid::NormalizeRegion(piece);
    if (polygons.empty()) continue;
    poly::BoundsD area;
    for (const poly::PolygonD& p : polygons) area.add(p.outer);
    poly::PathsD near;
    for (size_t k = 0; k < cutters.size(); ++k)
      if (cutterBounds[k].meets(area)) near.push_back(cutters[k]);
    // A cut can leave slivers; WithArea drops those and orients the rest.
    for (const poly::PolygonD& p : solid::WithArea(poly::CutOutLocal(polygons, std::move(near))))
      out.push_back(solid::ToRegion(p));
  }
  return out;
}

} // namespace skivora
