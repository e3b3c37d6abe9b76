#pragma once
// The polygon operations of the STL pipeline behind one small facade of plain point types:
// offsetting, boolean union, difference and intersection (Clipper), simplification, and
// constrained triangulation (GEOS). No type of either library leaves the facade.
//
// Coordinates are millimetres in doubles. Every operation that takes a precision works on a grid
// of 10^-precision mm: its results lie on that grid, so results of operations at the same
// precision meet exactly. Orientation follows the shoelace sign on the plain x/y numbers:
// counter-clockwise means a positive signed area (the document's y grows downwards; that is
// ignored here, as everywhere in the STL pipeline).
#include <stdexcept>
#include <string>
#include <vector>

namespace skivora::poly {

struct PointD {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PointD&) const = default;
};
using PathD = std::vector<PointD>;
using PathsD = std::vector<PathD>;

// A simple polygon: an outer ring (counter-clockwise) with holes (clockwise). A ring is closed
// implicitly; its first point is not repeated at the end.
struct PolygonD {
  PathD outer;
  PathsD holes;
};

struct TriangleD {
  PointD a, b, c;
};

enum class FillRule { EvenOdd, NonZero };
enum class JoinKind { Miter, Round };

// Raised for input the libraries cannot take: a coordinate that is not finite or too large for
// the grid, or a library failure. The message says which.
class PolygonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// The input lies too far out for the grid (or is not finite): the shapes, not the libraries,
// are at fault.
class PolygonRangeError : public PolygonError {
public:
  using PolygonError::PolygonError;
};

// The largest coordinate (mm, either sign) the operations take at the precision; beyond it they
// throw PolygonRangeError.
double MaxGridCoordinate(int precision);

// Offsets closed paths by delta (negative shrinks). A miter join is cut back beyond miterLimit
// times delta; a round join follows the arc within arcTolerance mm, or for 0 within
// 0.25 × log10(2 + |delta| × 10^precision) grid units.
PathsD InflatePaths(const PathsD& paths, double delta, JoinKind join, double miterLimit, int precision,
                    double arcTolerance);

// Whether a boolean result is made strictly simple (no ring touches itself or another), at a
// cost that grows with the square of a ring's points, or left as computed: the caller then
// knows that the result cannot touch itself.
enum class Simplicity { Strict, AsComputed };

// Boolean operations on closed paths. Results keep collinear points of the input and come with
// their holes; an island inside a hole is a polygon of its own.
std::vector<PolygonD> Union(const PathsD& subject, FillRule fill, int precision,
                            Simplicity simplicity = Simplicity::Strict);
std::vector<PolygonD> Difference(const PathsD& subject, const PathsD& clip, FillRule fill, int precision,
                                 Simplicity simplicity = Simplicity::Strict);
std::vector<PolygonD> Intersect(const PathsD& subject, const PathsD& clip, FillRule fill, int precision,
                                Simplicity simplicity = Simplicity::Strict);

// Rounds every point to 10^-precision mm, then drops repeated points and points exactly in line
// with their neighbours (spikes included), until none is left; paths left with fewer than 3
// points are dropped.
PathsD SimplifyPaths(const PathsD& paths, int precision);

// The result of a triangulation: the triangles, or a failure with its reason.
struct Triangulation {
  std::vector<TriangleD> triangles;
  std::string error; // empty on success

  bool ok() const { return error.empty(); }
};

// How polygons are triangulated: always by the constrained Delaunay triangulation, or for the
// small hole-free rings on the 1e-6 mm grid whose points lie apart by cutting ears (about a
// hundred times as fast; for rings the caller knows to be strictly simple).
enum class TriangulationKind { Delaunay, EarsWhereSimple };

// Constrained Delaunay triangulation of simple polygons with holes, using exactly the ring points
// (no point is added or moved). Triangles come counter-clockwise; triangles of zero area are
// dropped. Invalid input (a ring of fewer than 3 points, a coordinate that is not finite), a
// library error and an empty result are failures.
Triangulation Triangulate(const std::vector<PolygonD>& polygons, TriangulationKind kind = TriangulationKind::Delaunay);

// The smallest axis-parallel box around some points; empty (min above max) around none.
struct BoundsD {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;

  void add(const PathD& ring);
  bool contains(const PointD& p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
  // True when the boxes overlap or lie within margin of each other.
  bool meets(const BoundsD& o, double margin = 0.0) const
  {
    return minX - margin <= o.maxX && o.minX - margin <= maxX && minY - margin <= o.maxY && o.minY - margin <= maxY;
  }
};
BoundsD BoundsOf(const PathD& ring);
BoundsD BoundsOf(const PathsD& rings);

// The rings of the polygons as one list: each outer ring followed by its holes.
PathsD PolygonsToPaths(const std::vector<PolygonD>& polygons);
// Shoelace signed area.
double SignedArea(const PathD& ring);

} // namespace skivora::poly
