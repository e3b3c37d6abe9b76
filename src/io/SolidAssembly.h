#pragma once
// Assembles a closed solid from its parts: bands of walls between two rings at two heights, and
// flat caps. The parts are gathered first and built together, so that they can share their
// points: large caps are cut into small pieces for the triangulator, every point that lies on
// an edge of any ring (cap pieces included) is added to that ring, and only then are the caps
// triangulated and the bands stitched. Caps and walls therefore meet edge for edge, and the
// caps use exactly the ring points the walls use.
#include "io/PolygonOps.h"
#include "io/Triangle3D.h"

#include <optional>
#include <string>
#include <vector>

namespace skivora {

// The walls between ring `lower` at zLower and ring `upper` at zUpper, both running the same way
// round. Without the hole flag they face to the right of that direction (outwards for
// counter-clockwise rings), with it to the left. Rings of equal counts are joined point by point;
// others from matching start points (the lower ring's rightmost point, the upper ring's point
// nearest to it) by stepping along both rings, each keeping all its points.
void StitchBand(const poly::PathD& lower, double zLower, const poly::PathD& upper, double zUpper, bool hole,
                TTriangleList& out);
// The same with pairs of matching points given: lowerAnchors[i] of the lower ring goes with
// upperAnchors[i] of the upper ring when both lists are of equal length, else they are matched by
// stepping as above (both lists rise round their rings). The points between two anchors are
// fanned from the anchors, so points added along an edge leave the band's surface as it was.
void StitchAnchoredBand(const poly::PathD& lower, double zLower, const poly::PathD& upper, double zUpper, bool hole,
                        const std::vector<size_t>& lowerAnchors, const std::vector<size_t>& upperAnchors,
                        TTriangleList& out);

class SolidAssembly {
public:
  using RingId = size_t;

  // Rings are kept by the assembly; a band names them, so points added to a ring reach every
  // band that uses it.
  RingId addRing(poly::PathD ring);

  // The walls between two rings (StitchAnchoredBand on the rings' own points; points added while
  // building are fanned between them, so they change no surface). Walls of one ring between two
  // heights join all its points pair by pair.
  void addBand(RingId lower, double zLower, RingId upper, double zUpper, bool hole);

  // A flat cap of the polygons at height z, facing up (+z) or down.
  void addCap(std::vector<poly::PolygonD> polygons, double z, bool facingUp);

  // The bottom (at zBottom, facing down) and top (at zTop, facing up) of a straight slab of the
  // polygons: triangulated once, each triangle given top first, then bottom.
  void addSlabCaps(std::vector<poly::PolygonD> polygons, double zBottom, double zTop);

  // Tells the assembly that its rings and caps come from one strictly simple polygon, so that
  // they meet only at their own points: only the points that cutting the caps adds need to be
  // added to other rings, and the cap pieces, strictly simple too, may be cut into ears.
  void setRingsApart() { m_ringsApart = true; }

  // Builds every part in the order added and appends the triangles; once per assembly. When a
  // cap cannot be triangulated nothing is appended and the reason is returned.
  std::optional<std::string> build(TTriangleList& out);

private:
  struct Band {
    RingId lower, upper;
    double zLower, zUpper;
    bool hole;
  };
  struct Cap {
    std::vector<poly::PolygonD> pieces;
    double zBottom, zTop; // equal for a one-sided cap
    bool facingUp;        // of a one-sided cap
    bool slab;
  };
  struct Part {
    bool isCap;
    size_t index;
  };

  std::vector<poly::PathD> m_rings;
  std::vector<std::vector<size_t>> m_anchors; // per ring: where its own points went while building
  std::vector<Band> m_bands;
  std::vector<Cap> m_caps;
  std::vector<Part> m_parts;
  bool m_ringsApart = false;
};

} // namespace skivora
