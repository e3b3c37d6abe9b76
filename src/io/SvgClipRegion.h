#pragma once
// The area an SVG clip lets through, as polygons, and outlines cut to it: what lies outside is
// left out and a line or curve that crosses the edge is cut where it crosses, each piece kept
// a line or a curve. The edges are filed in a grid, so a cut costs what the outline meets, not
// every edge of the clip.
#include "io/CellIndex.h"
#include "io/PolygonOps.h"
#include "platform/PathData.h"

#include <array>
#include <vector>

namespace skivora {

class SvgClipRegion {
public:
  // Rings that do not overlap: outer rings with their holes (even-odd inside). No rings: nothing
  // is let through.
  explicit SvgClipRegion(poly::PathsD rings);

  const poly::PathsD& rings() const { return m_rings; }
  bool contains(TPointF p) const;

  struct Cut {
    TPathData data;     // what lies inside; empty when nothing does
    bool whole = false; // nothing was cut off: `data` is the outline as it came, closes and all
  };
  Cut cut(const TPathData& path) const;

private:
  struct Edge {
    poly::PointD a, b;
  };
  // Whether an edge's box meets the box of the points (a line's ends, a curve's control points).
  bool nearEdge(const std::array<poly::PointD, 4>& points) const;
  // Whether p lies within `reach` of an edge.
  bool onEdge(poly::PointD p, double reach) const;
  // The segment's parameters in (0, 1) where it crosses an edge, unsorted.
  void crossings(poly::PointD p, poly::PointD q, double t0, double t1, std::vector<double>& out) const;

  poly::PathsD m_rings;
  std::vector<Edge> m_edges;
  poly::BoundsD m_bounds;
  poly::CellIndex m_index;
  mutable std::vector<uint32_t> m_scratch; // the edges of one query: one region serves one walk
};

} // namespace skivora
