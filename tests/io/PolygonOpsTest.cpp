// The polygon facade: mitred and round offsets, even-odd union and difference that keep collinear
// points and give strictly simple polygons with their holes, simplification on a rounded grid,
// and a triangulation that keeps exactly the ring points, turns every triangle counter-clockwise
// and reports bad input as a failure instead of crashing.
#include "io/PolygonOps.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace {

using namespace skivora::poly;

// Lists the corners from (x, y) so that SignedArea is positive, size * size; a test that needs a
// hole has to reverse the ring first.
PathD square(double x, double y, double size)
{
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// Adds signed areas, so holes subtract only because they run clockwise: a 10 x 10 outer ring with
// a 4 x 4 hole gives 100 - 16 = 84, while a hole turned the wrong way would give 116.
double totalArea(const std::vector<PolygonD>& polygons)
{
  double a = 0.0;
  for (const PolygonD& p : polygons) {
    a += SignedArea(p.outer);
    for (const PathD& h : p.holes) a += SignedArea(h);
  }
  return a;
}

TEST(PolygonOps, MiterInsetOfASquareIsASmallerSquare)
{
  // A negative distance insets. Each side moves in by 0.5, which leaves a 9 x 9 square of area 81
  // with its corners at 0.5 and 9.5.
  const PathsD out = InflatePaths({square(0, 0, 10)}, -0.5, JoinKind::Miter, 3.0, 6, 0.0);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 4u);
  EXPECT_NEAR(SignedArea(out[0]), 81.0, 1e-9);
  for (const PointD& p : out[0]) {
    EXPECT_TRUE(std::fabs(p.x - 0.5) < 1e-9 || std::fabs(p.x - 9.5) < 1e-9) << p.x;
    EXPECT_TRUE(std::fabs(p.y - 0.5) < 1e-9 || std::fabs(p.y - 9.5) < 1e-9) << p.y;
  }
}

TEST(PolygonOps, RoundOutsetFollowsTheArcs)
{
  const PathsD out = InflatePaths({square(0, 0, 10)}, 1.0, JoinKind::Round, 3.0, 6, 0.0);
  ASSERT_EQ(out.size(), 1u);
  // The square's 100, four side strips of 10 x 1, and four quarter circles of radius 1 that make
  // up pi together. The tolerance is wide because the arcs are made of straight pieces.
  EXPECT_NEAR(SignedArea(out[0]), 100.0 + 40.0 + std::acos(-1.0), 0.01);
  EXPECT_GT(out[0].size(), 40u) << "each corner is an arc of many points";
}

TEST(PolygonOps, EvenOddUnionOfNestedSquaresIsASquareWithAHole)
{
  // Both squares turn the same way, so it is the even-odd rule that makes the inner one a hole: a
  // point inside it lies within two rings. The non-zero rule would fill it.
  const std::vector<PolygonD> out = Union({square(0, 0, 10), square(3, 3, 4)}, FillRule::EvenOdd, 6);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].holes.size(), 1u);
  EXPECT_GT(SignedArea(out[0].outer), 0.0) << "outer rings run counter-clockwise";
  EXPECT_LT(SignedArea(out[0].holes[0]), 0.0) << "holes run clockwise";
  EXPECT_NEAR(totalArea(out), 84.0, 1e-9);
}

TEST(PolygonOps, UnionSplitsABowTieIntoTwoSimplePolygons)
{
  // The two diagonals cross at (5, 5), leaving a triangle of area 25 on each side. They turn in
  // opposite directions in the input, where their signed areas cancel; a total of 50 shows that
  // both come out counter-clockwise.
  const std::vector<PolygonD> out = Union({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, FillRule::EvenOdd, 6);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(totalArea(out), 50.0, 1e-9);
}

TEST(PolygonOps, UnionKeepsCollinearPoints)
{
  const PathD withMidpoint{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<PolygonD> out = Union({withMidpoint}, FillRule::EvenOdd, 6);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].outer.size(), 5u);
}

// Regression: rings that enclose nothing (a rectangle of no width, one of 0 x 0, one scaled to
// below the grid) made the operations fail, where their area is simply empty.
TEST(PolygonOps, RingsEnclosingNothingGiveNoArea)
{
  // The third ring is 1e-12 wide, far below the 1e-8 step of 8 decimals, so its corners all round
  // to one point.
  const PathsD flat{{{0, 0}, {0, 0}, {0, 100}, {0, 100}},
                    {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
                    {{0, 0}, {1e-12, 0}, {1e-12, 1e-12}, {0, 1e-12}}};
  EXPECT_TRUE(Union(flat, FillRule::NonZero, 8).empty());
  EXPECT_TRUE(Union({}, FillRule::NonZero, 8).empty());
  EXPECT_TRUE(Intersect(flat, {square(0, 0, 10)}, FillRule::NonZero, 8).empty());
  EXPECT_TRUE(Intersect({square(0, 0, 10)}, flat, FillRule::NonZero, 8).empty());
  EXPECT_NEAR(totalArea(Difference({square(0, 0, 10)}, flat, FillRule::NonZero, 8)), 100.0, 1e-9);
}

TEST(PolygonOps, DifferenceAndIntersectionOfOverlappingSquares)
{
  // The squares share the 5 x 5 corner from (5, 5) to (10, 10), so the difference keeps 100 - 25 =
  // 75 and the intersection 25.
  const std::vector<PolygonD> diff = Difference({square(0, 0, 10)}, {square(5, 5, 10)}, FillRule::EvenOdd, 6);
  EXPECT_NEAR(totalArea(diff), 75.0, 1e-9);
  const std::vector<PolygonD> inter = Intersect({square(0, 0, 10)}, {square(5, 5, 10)}, FillRule::EvenOdd, 6);
  EXPECT_NEAR(totalArea(inter), 25.0, 1e-9);
}

TEST(PolygonOps, ResultsLieOnThePrecisionGrid)
{
  const std::vector<PolygonD> out = Union({{{0.1234567, 0}, {10, 0}, {10, 10}}}, FillRule::EvenOdd, 2);
  ASSERT_EQ(out.size(), 1u);
  std::set<double> xs;
  for (const PointD& p : out[0].outer) xs.insert(p.x);
  // The set looks the value up exactly, so the rounded x must be the very double written as 0.12,
  // not one merely close to it.
  EXPECT_TRUE(xs.count(0.12));
}

TEST(PolygonOps, SimplifyRoundsAndDropsRepeatedAndCollinearPoints)
{
  // At two decimals (5.004, 0.001) becomes (5, 0), in line with its neighbours, and (10.001,
  // 10.002) repeats (10, 10). The last point (0, 5) lies in line only across the closing side back
  // to (0, 0), so the seam of the ring is covered too.
  const PathsD out = SimplifyPaths({{{0, 0}, {5.004, 0.001}, {10, 0}, {10, 10}, {10.001, 10.002}, {0, 10}, {0, 5}}}, 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (PathD{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(SimplifyPaths({{{0, 0}, {5, 0.001}, {10, 0}}}, 2).empty()) << "a flat path vanishes";
}

TEST(PolygonOps, TriangulationKeepsTheRingPointsAndTurnsTrianglesCounterClockwise)
{
  PolygonD p{square(0, 0, 10), {}};
  p.outer.insert(p.outer.begin() + 1, PointD{5, 0}); // a point in line with its neighbours stays
  // Reversed to run clockwise, the direction the facade gives holes in its own results.
  PathD hole = square(3, 3, 4);
  std::reverse(hole.begin(), hole.end());
  p.holes.push_back(hole);
  const Triangulation t = Triangulate({p});
  ASSERT_TRUE(t.ok()) << t.error;
  std::set<std::pair<double, double>> ringPoints;
  for (const PathD& r : PolygonsToPaths({p}))
    for (const PointD& q : r) ringPoints.insert({q.x, q.y});
  std::set<std::pair<double, double>> used;
  double area = 0.0;
  for (const TriangleD& tri : t.triangles) {
    // Checked for each triangle, since a clockwise one could otherwise be hidden in the sum by
    // larger ones.
    const double a = SignedArea({tri.a, tri.b, tri.c});
    EXPECT_GT(a, 0.0);
    area += a;
    for (const PointD& q : {tri.a, tri.b, tri.c}) used.insert({q.x, q.y});
  }
  EXPECT_NEAR(area, 84.0, 1e-9);
  // The sets compare doubles exactly, so corners must come through unrounded and no point may be
  // added inside.
  EXPECT_EQ(used, ringPoints) << "every ring point is used and no other";
}

TEST(PolygonOps, TriangulationOfAConcaveRingWithPointsInLineUsesThemAll)
{
  // A comb of five teeth 1 wide and 4 long on a back 1 thick, with points in line along its
  // back, its left end and some tooth sides.
  const PathD comb{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {9, 5}, {9, 3}, {9, 1}, {8, 1}, {8, 3},  {8, 5},
                   {7, 5}, {7, 3}, {7, 1},  {6, 1},  {6, 3}, {6, 5}, {5, 5}, {5, 1}, {4, 1},  {4, 5},
                   {3, 5}, {3, 1}, {2, 1},  {2, 5},  {1, 5}, {1, 3}, {1, 1}, {0, 1}, {0, 0.5}};
  const Triangulation t = Triangulate({PolygonD{comb, {}}}, TriangulationKind::EarsWhereSimple);
  ASSERT_TRUE(t.ok()) << t.error;
  std::set<std::pair<double, double>> used;
  double area = 0.0;
  for (const TriangleD& tri : t.triangles) {
    const double a = SignedArea({tri.a, tri.b, tri.c});
    EXPECT_GT(a, 0.0) << "no flat or clockwise triangle";
    area += a;
    for (const PointD& q : {tri.a, tri.b, tri.c}) used.insert({q.x, q.y});
  }
  EXPECT_NEAR(area, SignedArea(comb), 1e-9);
  std::set<std::pair<double, double>> ringPoints;
  for (const PointD& q : comb) ringPoints.insert({q.x, q.y});
  EXPECT_EQ(used, ringPoints) << "every point in line stays a corner";
  // A simple ring of n points splits into n - 2 triangles when each point is a corner: 29 points
  // give 27 here.
  EXPECT_EQ(t.triangles.size(), comb.size() - 2);
}

TEST(PolygonOps, TriangulationReportsBadInputAsAFailure)
{
  struct Case {
    const char* name;
    PolygonD polygon;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the last case the outer ring is valid, so the hole alone must make the whole call fail.
  const Case cases[] = {
      {"two points", {{{0, 0}, {1, 1}}, {}}},
      {"not a number", {{{0, 0}, {nan, 0}, {1, 1}}, {}}},
      {"no area", {{{0, 0}, {1, 0}, {2, 0}}, {}}},
      {"hole of two points", {square(0, 0, 10), {{{1, 1}, {2, 2}}}}},
  };
  for (const Case& c : cases) {
    const Triangulation t = Triangulate({c.polygon});
    EXPECT_FALSE(t.ok()) << c.name;
    EXPECT_TRUE(t.triangles.empty()) << c.name;
  }
  EXPECT_FALSE(Triangulate({}).ok()) << "no polygon gives no triangle";
}

TEST(PolygonOps, CoordinatesOutOfRangeAreRejected)
{
  const double huge = 1e300;
  EXPECT_THROW(Union({{{0, 0}, {huge, 0}, {0, 1}}}, FillRule::EvenOdd, 6), PolygonError);
  EXPECT_THROW(
      InflatePaths({{{0, 0}, {std::numeric_limits<double>::infinity(), 0}, {0, 1}}}, 1.0, JoinKind::Miter, 3.0, 6, 0.0),
      PolygonError);
  // The unit square is harmless in itself, so only the 12 decimals can cause the throw.
  EXPECT_THROW(Union({square(0, 0, 1)}, FillRule::EvenOdd, 12), PolygonError) << "precision beyond the grid";
}

} // namespace
