#pragma once
// The flat side of the STL pipeline: path data flattened into closed polygons, polygons cleaned
// and oriented, nested polygons sorted into regions (an outer ring with its holes) by the
// even-odd rule, and the conversions to the polygon facade's double-precision paths.
//
// A polygon (ring) is a list of single-precision points in millimetres, closed implicitly unless
// a routine says that its first point is repeated at the end. Counter-clockwise means a positive
// shoelace area on the plain x/y numbers; that the document's y grows downwards is ignored.
// Every routine here is a pure function of its arguments.
#include "io/PolygonOps.h"
#include "platform/PathData.h"
#include "platform/PointF.h"

#include <vector>

namespace skivora {

using TPolygon = std::vector<TPointF>;

// An outer ring with the rings of its holes.
struct TPolyRegion {
  TPolygon Outer;
  std::vector<TPolygon> Holes;
};

// Flattens path data into polygons: each cubic piece in `steps` straight pieces, points closer
// than `tolerance` to the previous one skipped. A figure of 3 points or more comes out closed (its
// first point repeated at the end, unless its ends already meet); a shorter one is dropped.
std::vector<TPolygon> PathDataToPolygons(const TPathData& path, int steps, float tolerance);
// The same with each cubic in as few pieces (at most maxSteps) as keep it within share times its
// figure's size (half the larger side of the figure's box) of the curve.
std::vector<TPolygon> PathDataToPolygonsByChord(const TPathData& path, double share, int maxSteps, float tolerance);

float DistSq2D(const TPointF& a, const TPointF& b);
double SignedArea2D(const TPolygon& polygon);                         // 0 for fewer than 3 points
double Cross2D(const TPointF& a, const TPointF& b, const TPointF& c); // (b − a) × (c − a)
void ReversePolygon(TPolygon& polygon);
// Without the last point when it lies within tolerance of the first (2 points or more).
TPolygon DropClosingDuplicate(const TPolygon& polygon, float tolerance);
// Drops the closing duplicate, points within tolerance of the previous kept one, and (with 3
// points or more left) every point whose neighbours' cross product is at most tolerance.
TPolygon CleanPolygon(const TPolygon& polygon, float tolerance);
TPolygon OrientCCW(const TPolygon& polygon);
TPolygon OrientCW(const TPolygon& polygon);
// Even-odd containment; points on an edge are not treated specially.
bool PointInRing(const TPointF& point, const TPolygon& ring);
// Sorts the polygons into regions: rings at even nesting depth are regions, in input order; a
// ring at odd depth is a hole of its nearest even-depth ancestor. Orientation is kept.
std::vector<TPolyRegion> BuildPolyRegions(const std::vector<TPolygon>& polygons);
TRectF PolygonBounds(const TPolygon& polygon);    // all zero for an empty polygon
TPointF PolygonCentroid(const TPolygon& polygon); // mean of the points; (0, 0) when empty
int RightmostPointIndex(const TPolygon& polygon); // ties within 1e-12 go to the smaller y
TPolygon RotateRing(const TPolygon& polygon, int start);
int NearestPointIndex(const TPointF& point, const TPolygon& polygon);
TPolygon RotateRingToNearest(const TPointF& point, const TPolygon& polygon);
// count points evenly spaced along the closed perimeter, the first at the ring's first point;
// empty for fewer than 3 points, a count below 3 or a perimeter below 1e-9.
TPolygon ResampleRing(const TPolygon& polygon, int count);
TPolyRegion MakePolyRegion(const TPolygon& outer, const std::vector<TPolygon>& holes);

// The region's rings for the polygon facade: the outer ring cleaned (1e-6) and made
// counter-clockwise, then the holes cleaned and made clockwise; rings below 3 points left out.
poly::PathsD RegionToPathsD(const TPolyRegion& region);
poly::PathD PolygonToPathD(const TPolygon& polygon); // cleaned (1e-6) first
TPolygon PathDToPolygon(const poly::PathD& path);
std::vector<TPolygon> PathsDToPolygonList(const poly::PathsD& paths);

} // namespace skivora
