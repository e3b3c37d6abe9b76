// Three-primitive tangent solver and its two-primitive helpers. Checks:
// - three lines: incircle and excircles in sign order; parallel or coincident lines give none;
// - three primitives by Newton: judged by residual and count; a circle enclosing a primitive
//   circle is never returned (sign −1 means inside), duplicates collapse, lists stop at 64;
// - circles through a point: closed forms for lines and a circle with a line, Newton for two
//   circles (equal signs only), Sign1 always for the first primitive, lists stop at 32;
// - common tangents of two circles: crossing ones first, touching circles give three;
// - resolving: tangent points, the arc in degrees on the side of the reference point;
// - the degree helpers, which must terminate on any input.
#include "geometry/GeomTangentTools3.h"
#include "geometry/TangentTestPrimitives.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

using namespace skivora;
using namespace skivora::tangent3;

namespace {

::testing::AssertionResult pointNear(const TPointF& actual, const TPointF& expected, double tol)
{
  const double d = std::hypot(double(actual.x) - expected.x, double(actual.y) - expected.y);
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is " << d << " from (" << expected.x
                                       << ", " << expected.y << "), tolerance " << tol;
}

using test::circlePrim;
using test::linePrim;

double dist(const TPointF& a, const TPointF& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Every listed solution solves its equations, lies inside or outside each primitive circle as its
// sign says, and differs from every earlier one by more than 0.01.
void expectProperSolutions3(const TGeomPrimitive (&prims)[3], const TGeomTangentCircleSolution3Array& list, int count)
{
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(::testing::Message() << "solution " << i);
    const TGeomTangentCircleSolution3& s = list[i];
    EXPECT_TRUE(s.Valid);
    EXPECT_GT(s.Circle.Radius, 1e-9);
    const int signs[3] = {s.Sign1, s.Sign2, s.Sign3};
    EXPECT_LE(ThreePrimResidualNorm(prims[0], prims[1], prims[2], s.Sign1, s.Sign2, s.Sign3, s.Circle.Radius,
                                    s.Circle.Center.x, s.Circle.Center.y),
              1e-8);
    for (int k = 0; k < 3; ++k) {
      if (prims[k].Kind != gpkCircle) continue;
      const double d = dist(s.Circle.Center, prims[k].Circle.Center);
      const double R = prims[k].Circle.Radius;
      // Never enclosing: the centre distance is R + r or R − r, never r − R.
      EXPECT_NEAR(d, signs[k] > 0 ? R + s.Circle.Radius : R - s.Circle.Radius, 1e-3);
      if (signs[k] < 0) {
        EXPECT_LE(s.Circle.Radius, R + 1e-3);
      }
    }
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(dist(s.Circle.Center, list[j].Circle.Center) <= 0.01 &&
                   std::fabs(s.Circle.Radius - list[j].Circle.Radius) <= 0.01)
          << "duplicate of " << j;
  }
  for (int i = count; i < int(list.size()); ++i) EXPECT_FALSE(list[i].Valid);
}

void expectThroughPoint(const TGeomPrimitive& p1, const TGeomPrimitive& p2, const TPointF& M,
                        const TGeomTangentCircleSolutionArray& list, int count, double tol)
{
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(::testing::Message() << "solution " << i);
    const TGeomTangentCircleSolution& s = list[i];
    EXPECT_TRUE(s.Valid);
    EXPECT_LT(TangentResidualNorm(p1, p2, M, s.Sign1, s.Sign2, s.Circle.Radius, s.Circle.Center.x, s.Circle.Center.y),
              tol);
    for (int j = 0; j < i; ++j) EXPECT_FALSE(SameCircle(s, list[j], 0.01, 0.01)) << "duplicate of " << j;
  }
  for (int i = count; i < int(list.size()); ++i) EXPECT_FALSE(list[i].Valid);
}

} // namespace

// --- three lines -------------------------------------------------------------------------------

TEST(ThreeLines, TriangleGivesExcirclesAndIncircleInSignOrder)
{
  const TGeomLine l1 = TGeomLine::Create({0, 0}, {4, 0});
  const TGeomLine l2 = TGeomLine::Create({4, 0}, {0, 3});
  const TGeomLine l3 = TGeomLine::Create({0, 3}, {0, 0});
  struct Expected {
    TPointF centre;
    double radius;
    int s1, s2, s3;
  };
  const Expected expected[4] = {
      {{3, -3}, 3, -1, 1, 1}, {{6, 6}, 6, 1, -1, 1}, {{-2, 2}, 2, 1, 1, -1}, {{1, 1}, 1, 1, 1, 1}};

  TGeomTangentCircleSolution3Array direct, dispatched;
  int nDirect = 0, nDispatched = 0;
  ASSERT_TRUE(SolveThreeLinesCircles(l1, l2, l3, nDirect, direct));
  ASSERT_TRUE(FindTangentCircles3(TGeomPrimitive::FromLine(l1), TGeomPrimitive::FromLine(l2),
                                  TGeomPrimitive::FromLine(l3), nDispatched, dispatched));
  ASSERT_EQ(nDirect, 4);
  ASSERT_EQ(nDispatched, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    for (const TGeomTangentCircleSolution3* s : {&direct[i], &dispatched[i]}) {
      EXPECT_TRUE(s->Valid);
      EXPECT_TRUE(pointNear(s->Circle.Center, expected[i].centre, 1e-5));
      EXPECT_NEAR(s->Circle.Radius, expected[i].radius, 1e-9);
      EXPECT_EQ(s->Sign1, expected[i].s1);
      EXPECT_EQ(s->Sign2, expected[i].s2);
      EXPECT_EQ(s->Sign3, expected[i].s3);
    }
  }
}

TEST(ThreeLines, ParallelOrCoincidentLinesGiveNone)
{
  struct Case {
    const char* name;
    TGeomLine l1, l2, l3;
  };
  const Case cases[] = {
      {"three parallel", {{0, 0}, {10, 0}}, {{0, 3}, {10, 3}}, {{0, 7}, {10, 7}}},
      {"two coincident", {{0, 0}, {10, 0}}, {{2, 0}, {5, 0}}, {{0, 0}, {0, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeomTangentCircleSolution3Array list;
    list[0].Valid = true;
    int count = 7;
    EXPECT_FALSE(SolveThreeLinesCircles(c.l1, c.l2, c.l3, count, list));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(list[0].Valid);
    EXPECT_FALSE(FindTangentCircles3(TGeomPrimitive::FromLine(c.l1), TGeomPrimitive::FromLine(c.l2),
                                     TGeomPrimitive::FromLine(c.l3), count, list));
    EXPECT_EQ(count, 0);
  }
}

TEST(ThreeLines, SolveLinear3x3UsesTheFinerPivotThreshold)
{
  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(SolveLinear3x3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-10}}}, {1, 2, 1e-10}, x, y, z));
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 2.0);
  EXPECT_DOUBLE_EQ(z, 1.0);
  EXPECT_FALSE(SolveLinear3x3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-13}}}, {1, 2, 1}, x, y, z));
}

// --- three primitives by Newton ----------------------------------------------------------------

TEST(ThreePrimitives, ThreeEqualCirclesHaveOnlyTheMiddleCircle)
{
  // Radius-1 circles on a circle of radius 5 about the origin: the one circle tangent to all three
  // from outside is centred at the origin with radius 4; the circle enclosing all three (radius 6)
  // is not a solution here, and nothing fits inside a radius-1 circle while touching the others.
  const TGeomPrimitive prims[3] = {circlePrim(5, 0, 1), circlePrim(-2.5f, 4.330127f, 1),
                                   circlePrim(-2.5f, -4.330127f, 1)};
  TGeomTangentCircleSolution3Array list;
  int count = 0;
  ASSERT_TRUE(FindTangentCircles3(prims[0], prims[1], prims[2], count, list));
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(pointNear(list[0].Circle.Center, {0, 0}, 1e-4));
  EXPECT_NEAR(list[0].Circle.Radius, 4.0, 1e-4);
  EXPECT_EQ(list[0].Sign1, 1);
  EXPECT_EQ(list[0].Sign2, 1);
  EXPECT_EQ(list[0].Sign3, 1);
  expectProperSolutions3(prims, list, count);
}

TEST(ThreePrimitives, TwoParallelLinesAndACircle)
{
  // Lines y = 0 and y = 10 (both drawn left to right) and a circle radius 1 at (0, 5): the circles
  // of radius 5 at (±6, 5).
  const TGeomPrimitive prims[3] = {linePrim(0, 0, 10, 0), linePrim(0, 10, 10, 10), circlePrim(0, 5, 1)};
  TGeomTangentCircleSolution3Array list;
  int count = 0;
  ASSERT_TRUE(FindTangentCircles3(prims[0], prims[1], prims[2], count, list));
  ASSERT_EQ(count, 2);
  std::vector<float> xs;
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(list[i].Circle.Radius, 5.0, 1e-4);
    EXPECT_NEAR(list[i].Circle.Center.y, 5.0, 1e-4);
    EXPECT_EQ(list[i].Sign1, 1);
    EXPECT_EQ(list[i].Sign2, -1);
    EXPECT_EQ(list[i].Sign3, 1);
    xs.push_back(list[i].Circle.Center.x);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -6.0, 1e-4);
  EXPECT_NEAR(xs[1], 6.0, 1e-4);
  expectProperSolutions3(prims, list, count);
}

TEST(ThreePrimitives, CirclesInsideABigCircleNeverEncloseAPrimitive)
{
  const TGeomPrimitive prims[3] = {circlePrim(0, 0, 20), circlePrim(-6, 0, 3), circlePrim(7, 2, 4)};
  TGeomTangentCircleSolution3Array list;
  int count = 0;
  ASSERT_TRUE(FindTangentCircles3(prims[0], prims[1], prims[2], count, list));
  // Inside the big circle and outside both small ones: the pair of the (−1, +1, +1) sign set.
  EXPECT_EQ(count, 2);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].Sign1, -1);
    EXPECT_EQ(list[i].Sign2, 1);
    EXPECT_EQ(list[i].Sign3, 1);
  }
  expectProperSolutions3(prims, list, count);
}

TEST(ThreePrimitives, LineAndTwoCirclesAboveIt)
{
  // Both circles lie above y = 0 without reaching it: the only circle is the one resting on the
  // line between them, centre (x, r) with 22x = −5 and 16r = (x + 5)² + 32.
  const TGeomPrimitive prims[3] = {linePrim(-50, 0, 50, 0), circlePrim(-5, 6, 2), circlePrim(6, 5, 3)};
  TGeomTangentCircleSolution3Array list;
  int count = 0;
  ASSERT_TRUE(FindTangentCircles3(prims[0], prims[1], prims[2], count, list));
  ASSERT_EQ(count, 1);
  const double x = -5.0 / 22.0, r = ((x + 5) * (x + 5) + 32) / 16;
  EXPECT_TRUE(pointNear(list[0].Circle.Center, {float(x), float(r)}, 1e-4));
  EXPECT_NEAR(list[0].Circle.Radius, r, 1e-4);
  expectProperSolutions3(prims, list, count);
}

TEST(ThreePrimitives, NewtonZeroFillsOnFailureAndNormSentinel)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1), c = circlePrim(5, 8, 1);
  TGeomTangentCircleSolution3 sol{true, {{3, 3}, 3}, 1, 1, 1};
  // Inside all three radius-1 circles at once: impossible.
  EXPECT_FALSE(SolveApolloniusNewton(a, b, c, sol, 0.5, {5, 3}, -1, -1, -1));
  EXPECT_FALSE(sol.Valid);
  EXPECT_EQ(sol.Circle.Radius, 0.0);
  EXPECT_EQ(sol.Sign1, 0);
  EXPECT_EQ(ThreePrimResidualNorm(a, b, c, 1, 1, 1, 0.0, 5, 3), 1e100);
  EXPECT_EQ(ThreePrimResidualNorm(a, b, c, 1, 1, 1, -1.0, 5, 3), 1e100);
}

TEST(ThreePrimitives, SeedsAroundTheAnchors)
{
  // Anchors: the circle's centre (10, 0) and the feet from the origin on y = 5 and x = −5.
  TPointF centroid;
  double scale = 0;
  TPointFArray seeds;
  BuildApolloniusSeeds(circlePrim(10, 0, 2), linePrim(-20, 5, 20, 5), linePrim(-5, -20, -5, 20), centroid, scale,
                       seeds);
  ASSERT_EQ(seeds.size(), 79u);
  EXPECT_TRUE(pointNear(centroid, {5.0f / 3.0f, 5.0f / 3.0f}, 1e-6));
  EXPECT_NEAR(scale, std::hypot(10, 5) + std::hypot(5, 5) + 15, 1e-5);
  EXPECT_EQ(seeds[0], centroid);
  EXPECT_EQ(seeds[1], TPointF(10, 0));
  EXPECT_TRUE(pointNear(seeds[2], {0, 5}, 1e-6));
  EXPECT_TRUE(pointNear(seeds[3], {-5, 0}, 1e-6));
  EXPECT_TRUE(pointNear(seeds[4], {5, 2.5f}, 1e-6));
  EXPECT_TRUE(pointNear(seeds[5], {-2.5f, 2.5f}, 1e-6));
  EXPECT_TRUE(pointNear(seeds[6], {2.5f, 0}, 1e-6));
  // Then 24 directions of 15°, three distances each.
  EXPECT_TRUE(pointNear(seeds[7], {float(centroid.x + 0.08 * scale), centroid.y}, 1e-4));
  EXPECT_TRUE(pointNear(seeds[9], {float(centroid.x + 0.32 * scale), centroid.y}, 1e-4));
  EXPECT_TRUE(pointNear(seeds[7 + 18], {centroid.x, float(centroid.y + 0.08 * scale)}, 1e-4)); // 90°
  EXPECT_TRUE(pointNear(seeds[78],
                        {float(centroid.x + 0.32 * scale * std::cos(345 * std::numbers::pi / 180)),
                         float(centroid.y + 0.32 * scale * std::sin(345 * std::numbers::pi / 180))},
                        1e-4));
}

TEST(ThreePrimitives, CloseAnchorsUseScaleHundred)
{
  TPointF centroid;
  double scale = 0;
  TPointFArray seeds;
  BuildApolloniusSeeds(circlePrim(0, 0, 1), circlePrim(2, 0, 1), circlePrim(1, 2, 1), centroid, scale, seeds);
  EXPECT_EQ(scale, 100.0);
  EXPECT_EQ(seeds.size(), 79u);
}

// --- residuals -----------------------------------------------------------------------------------

TEST(Tangent3Residuals, SignMinusOneMeansInsideThePrimitive)
{
  const TGeomPrimitive base = circlePrim(0, 0, 2);
  EXPECT_DOUBLE_EQ(TangencyResidual(base, 1, 3, 5, 0), 0.0);      // outside: R + r
  EXPECT_DOUBLE_EQ(TangencyResidual(base, -1, 1.5, 0.5, 0), 0.0); // inside: R − r
  EXPECT_DOUBLE_EQ(TangencyResidual(base, -1, 3, 1, 0), 2.0);     // an enclosing circle does not fit
  EXPECT_DOUBLE_EQ(TangencyResidual(base, 1, 1, 0, 0), -3.0);     // no special case at the centre

  // A degenerate segment is the vertical line through its point here.
  const TGeomPrimitive dot = linePrim(4, 4, 4, 4);
  EXPECT_DOUBLE_EQ(TangencyResidual(dot, 1, 2, 6, 100), 0.0);
  EXPECT_DOUBLE_EQ(TangencyResidual(dot, -1, 2, 2, -7), 0.0);
}

TEST(Tangent3Residuals, ThroughPointNormSentinels)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  EXPECT_EQ(TangentResidualNorm(a, b, {5, 5}, 1, 1, 0.0, 5, 0), 1e100);
  EXPECT_EQ(TangentResidualNorm(a, b, {5, 5}, 1, 1, 4.0, 5, 5), 1e100);
  EXPECT_DOUBLE_EQ(TangentResidualNorm(a, b, {5, 5}, 1, 1, 4.0, 5, 0), 1.0);
}

// --- circles through a point -------------------------------------------------------------------

TEST(ThroughPoint, TwoLinesClosedForm)
{
  // y = 0 (normal (0, 1)) and x = 0 drawn upwards (normal (−1, 0)); M = (3, 1): radii 4 ∓ √6.
  const TGeomPrimitive l1 = linePrim(0, 0, 10, 0), l2 = linePrim(0, 0, 0, 10);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(TangentCirclesThroughPoint(l1, l2, {3, 1}, count, list));
  ASSERT_EQ(count, 2);
  std::vector<double> radii;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].Sign1, 1);
    EXPECT_EQ(list[i].Sign2, -1);
    EXPECT_NEAR(list[i].Circle.Center.x, list[i].Circle.Radius, 1e-5);
    EXPECT_NEAR(list[i].Circle.Center.y, list[i].Circle.Radius, 1e-5);
    radii.push_back(list[i].Circle.Radius);
  }
  std::sort(radii.begin(), radii.end());
  EXPECT_NEAR(radii[0], 4 - std::sqrt(6.0), 1e-5);
  EXPECT_NEAR(radii[1], 4 + std::sqrt(6.0), 1e-5);
  expectThroughPoint(l1, l2, {3, 1}, list, count, 1e-6);
}

TEST(ThroughPoint, CircleAndLineInBothOrders)
{
  const TGeomPrimitive circle = circlePrim(0, 10, 3), line = linePrim(-20, 0, 20, 0);
  const TPointF M(4, 4);
  TGeomTangentCircleSolutionArray cl, lc;
  int nCl = 0, nLc = 0;
  ASSERT_TRUE(TangentCirclesThroughPoint(circle, line, M, nCl, cl));
  ASSERT_TRUE(TangentCirclesThroughPoint(line, circle, M, nLc, lc));
  // M lies outside the circle, so every circle through it touches the circle from outside.
  EXPECT_EQ(nCl, 2);
  ASSERT_EQ(nLc, nCl);
  expectThroughPoint(circle, line, M, cl, nCl, 1e-6);
  expectThroughPoint(line, circle, M, lc, nLc, 1e-6);
  for (int i = 0; i < nCl; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cl[i].Sign1, 1); // M outside the circle
    EXPECT_EQ(lc[i].Circle.Center, cl[i].Circle.Center);
    EXPECT_EQ(lc[i].Sign1, cl[i].Sign2);
    EXPECT_EQ(lc[i].Sign2, cl[i].Sign1);
    EXPECT_NEAR(lc[i].Circle.Center.y, lc[i].Sign1 * lc[i].Circle.Radius, 1e-4); // Sign1 is the line's
  }
}

TEST(ThroughPoint, PointInsideTheCircleGivesInsideCircles)
{
  const TGeomPrimitive circle = circlePrim(0, 0, 10), line = linePrim(-20, 5, 20, 5);
  const TPointF M(1, 1);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(TangentCirclesThroughPointCL(circle.Circle, line.Line, M, count, list));
  EXPECT_EQ(count, 2);
  expectThroughPoint(circle, line, M, list, count, 1e-6);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].Sign1, -1);
    EXPECT_LE(dist(list[i].Circle.Center, {0, 0}) + list[i].Circle.Radius, 10.0 + 1e-3);
  }
}

TEST(ThroughPoint, TwoCirclesByNewtonWithEqualSigns)
{
  const TGeomPrimitive a = circlePrim(0, 0, 2), b = circlePrim(12, 0, 3);
  const TPointF M(5, 6);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(TangentCirclesThroughPoint(a, b, M, count, list));
  EXPECT_EQ(count, 1); // the one circle between them; no other touches both from outside
  expectThroughPoint(a, b, M, list, count, 1e-8);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].Sign1, list[i].Sign2); // mixed signs are not searched
    EXPECT_EQ(list[i].Sign1, 1);             // M outside both circles
  }
}

TEST(ThroughPoint, TwoCirclesAroundAPointInsideBoth)
{
  // Two overlapping circles and M inside both: only circles inside both can pass through M.
  const TGeomPrimitive a = circlePrim(0, 0, 10), b = circlePrim(6, 0, 10);
  const TPointF M(3, 1);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(TangentCirclesThroughPointCC(a.Circle, b.Circle, M, count, list));
  ASSERT_EQ(count, 2);
  // One of them is centred (3, −4) with radius 5.
  EXPECT_TRUE(pointNear(list[0].Circle.Center, {3, -4}, 1e-4) || pointNear(list[1].Circle.Center, {3, -4}, 1e-4));
  expectThroughPoint(a, b, M, list, count, 1e-8);
  for (int i = 0; i < count; ++i) EXPECT_EQ(list[i].Sign1, -1);
}

TEST(ThroughPoint, SameCentreGivesNothing)
{
  TGeomTangentCircleSolutionArray list;
  list[0].Valid = true;
  int count = 4;
  EXPECT_FALSE(TangentCirclesThroughPoint(circlePrim(3, 3, 1), circlePrim(3, 3, 5), {10, 10}, count, list));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(list[0].Valid);
}

TEST(ThroughPoint, ListStopsAtThirtyTwo)
{
  // Every circle through the origin with its centre on the +y axis touches y = 0 there.
  const TGeomPrimitive line = linePrim(-10, 0, 10, 0);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  for (int t = 1; t <= 40; ++t) AddCandidateIfNew(line, line, {0, 0}, list, count, 1, 1, t, {0, 1});
  EXPECT_EQ(count, 32);
  EXPECT_EQ(list[31].Circle.Radius, 32.0);
  // Duplicates within 0.01 and candidates that do not check out are not added.
  count = 1;
  AddCandidateIfNew(line, line, {0, 0}, list, count, -1, -1, 1.005, {0, 1}); // fails the signs
  AddCandidateIfNew(line, line, {0, 0}, list, count, 1, 1, 1.005, {0, 1});   // same circle as entry 0
  AddCandidateIfNew(line, line, {0, 0}, list, count, 1, 1, 0.0, {0, 1});     // t ≤ 1e-9
  EXPECT_EQ(count, 1);
}

TEST(ThroughPoint, LineCircleIntersectionsOfUnitDirections)
{
  TPointF u1, u2;
  int count = 0;
  ASSERT_TRUE(LineCircleIntersections({0, 2}, 1, u1, u2, count)); // u.y = 0.5
  ASSERT_EQ(count, 2);
  EXPECT_TRUE(pointNear(u1, {float(-std::sqrt(0.75)), 0.5f}, 1e-6));
  EXPECT_TRUE(pointNear(u2, {float(std::sqrt(0.75)), 0.5f}, 1e-6));

  ASSERT_TRUE(LineCircleIntersections({0, 2}, 2.000000001, u1, u2, count)); // just past 1: tangent
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(pointNear(u1, {0, 1}, 1e-6));
  EXPECT_FALSE(LineCircleIntersections({0, 2}, 2.00001, u1, u2, count));
  EXPECT_FALSE(LineCircleIntersections({0, 0}, 0, u1, u2, count));
}

// --- common tangents ---------------------------------------------------------------------------

TEST(CommonTangents3, SeparateCirclesCrossingTangentsFirst)
{
  TGeomCommonTangentSolutionArray list;
  int count = 0;
  const TGeomCircle c1 = TGeomCircle::Create({0, 0}, 1), c2 = TGeomCircle::Create({10, 0}, 2);
  ASSERT_TRUE(CommonTangentsCC(c1, c2, list, count));
  ASSERT_EQ(count, 4);
  const int signs2[4] = {-1, -1, 1, 1};
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const TGeomLine& l = list[i].Line;
    EXPECT_EQ(list[i].Sign1, 1);
    EXPECT_EQ(list[i].Sign2, signs2[i]);
    EXPECT_NEAR(dist(l.StartPoint, c1.Center), 1.0, 1e-5);
    EXPECT_NEAR(dist(l.EndPoint, c2.Center), 2.0, 1e-5);
    const TGeomLineEq eq = LineEqOfLine(l);
    EXPECT_NEAR(eq.DistanceToPoint(c1.Center), 1.0, 1e-5);
    EXPECT_NEAR(eq.DistanceToPoint(c2.Center), 2.0, 1e-5);
    // Crossing tangents pass between the centres, outer ones keep both on one side.
    const bool sameSide = eq.SignedDistance(c1.Center) * eq.SignedDistance(c2.Center) > 0;
    EXPECT_EQ(sameSide, signs2[i] > 0);
  }
}

TEST(CommonTangents3, TouchingNestedAndSameCentre)
{
  TGeomCommonTangentSolutionArray list;
  int count = 0;
  EXPECT_TRUE(CommonTangentsCC(TGeomCircle::Create({0, 0}, 2), TGeomCircle::Create({5, 0}, 3), list, count));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(pointNear(list[0].Line.StartPoint, {2, 0}, 1e-6));
  EXPECT_FALSE(CommonTangentsCC(TGeomCircle::Create({0, 0}, 5), TGeomCircle::Create({1, 0}, 1), list, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(CommonTangentsCC(TGeomCircle::Create({1, 1}, 5), TGeomCircle::Create({1, 1}, 1), list, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(CommonTangents(circlePrim(0, 0, 1), linePrim(0, 5, 5, 5), list, count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(CommonTangents(circlePrim(0, 0, 1), circlePrim(10, 0, 1), list, count));
  EXPECT_EQ(count, 4);
}

// --- resolving -----------------------------------------------------------------------------------

TEST(Resolve3, TangentPointsOnPrimitives)
{
  const TGeomCircle cand = TGeomCircle::Create({10, 0}, 3);
  EXPECT_TRUE(pointNear(TangentPointOnPrimitive(cand, circlePrim(0, 0, 7), 1), {7, 0}, 1e-6));
  EXPECT_TRUE(pointNear(TangentPointOnPrimitive(cand, circlePrim(0, 0, 7), -1), {13, 0}, 1e-6));
  EXPECT_TRUE(pointNear(TangentPointOnPrimitive(cand, linePrim(0, 3, 1, 3), 1), {10, 3}, 1e-6));
}

TEST(Resolve3, ArcGoesRoundTheSideOfTheReference)
{
  const TGeomCircle c = TGeomCircle::Create({0, 0}, 5);
  struct Case {
    TPointF p1, p2, ref;
    double start, sweep;
  };
  const Case cases[] = {
      {{5, 0}, {0, 5}, {4, 4}, 0, 90},      // short way, y down: 0° → 90°
      {{5, 0}, {0, 5}, {-4, -4}, 0, -270},  // long way round
      {{0, 5}, {5, 0}, {4, 4}, 90, -90},    // reversed order
      {{-5, 0}, {5, 0}, {0, 5}, 180, -180}, // half circle through 90°
      {{-5, 0}, {5, 0}, {0, -5}, 180, 180}, // half circle through 270°
      {{5, 0}, {5, 0}, {5, 0.1f}, 0, 0},    // same angle, reference there: no sweep
      {{5, 0}, {5, 0}, {-5, 0}, 0, 360},    // same angle, reference opposite: full circle
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "sweep " << k.sweep);
    const TGeomResolvedArc arc = ResolveArcFromPoints(c, k.p1, k.p2, k.ref);
    EXPECT_TRUE(arc.Valid);
    EXPECT_EQ(arc.Center, c.Center);
    EXPECT_EQ(arc.Radius, 5.0f);
    EXPECT_EQ(arc.StartPos, k.p1);
    EXPECT_EQ(arc.EndPos, k.p2);
    EXPECT_NEAR(arc.StartAngle, k.start, 1e-4);
    EXPECT_NEAR(arc.SweepAngle, k.sweep, 1e-4);
    EXPECT_EQ(arc.EndAngle, 0.0);
    EXPECT_EQ(arc.MidPos, TPointF());
    EXPECT_FALSE(arc.IsMinorArc);
  }
}

TEST(Resolve3, ResolveTwoAndThreePrimitiveSolutions)
{
  const TGeomPrimitive l1 = linePrim(0, 0, 10, 0), l2 = linePrim(0, 0, 0, 10);
  const TGeomTangentCircleSolution sol{true, {{2, 2}, 2}, 1, -1};
  const TGeomResolvedTangentCircle r = ResolveTangentCircle(sol, l1, l2, {4, 4});
  EXPECT_TRUE(r.Valid);
  EXPECT_TRUE(pointNear(r.TangentPoint1, {2, 0}, 1e-6));
  EXPECT_TRUE(pointNear(r.TangentPoint2, {0, 2}, 1e-6));
  EXPECT_FALSE(r.HasThirdTangent);
  EXPECT_EQ(r.Sign3, 0);
  ASSERT_TRUE(r.HasArc12);
  EXPECT_NEAR(r.Arc12.StartAngle, 270, 1e-4);
  EXPECT_NEAR(r.Arc12.SweepAngle, 270, 1e-4); // round through (4, 4)

  const TGeomResolvedTangentCircle none = ResolveTangentCircle({false, {{2, 2}, 2}, 1, -1}, l1, l2, {4, 4});
  EXPECT_FALSE(none.Valid);
  EXPECT_EQ(none.Circle.Radius, 0.0);
  EXPECT_FALSE(none.HasArc12);

  const TGeomPrimitive l3 = linePrim(4, 0, 0, 3);
  const TGeomTangentCircleSolution3 sol3{true, {{1, 1}, 1}, 1, -1, 1};
  const TGeomResolvedTangentCircle r3 = ResolveTangentCircle3(sol3, l1, l2, l3);
  EXPECT_TRUE(r3.Valid);
  EXPECT_TRUE(r3.HasThirdTangent);
  EXPECT_FALSE(r3.HasArc12);
  EXPECT_EQ(r3.Sign3, 1);
  EXPECT_TRUE(pointNear(r3.TangentPoint1, {1, 0}, 1e-6));
  EXPECT_TRUE(pointNear(r3.TangentPoint2, {0, 1}, 1e-6));
  EXPECT_TRUE(pointNear(r3.TangentPoint3, {1.6f, 1.8f}, 1e-6));
}

TEST(Resolve3, CommonTangentTouchPoints)
{
  TGeomCommonTangentSolution sol;
  sol.Valid = true;
  sol.Line = TGeomLine::Create({0, 1}, {10, 1});
  const TGeomResolvedCommonTangent r = ResolveCommonTangent(sol);
  EXPECT_TRUE(r.Valid);
  EXPECT_EQ(r.TouchPoint1, TPointF(0, 1));
  EXPECT_EQ(r.TouchPoint2, TPointF(10, 1));
  sol.Valid = false;
  EXPECT_EQ(ResolveCommonTangent(sol).TouchPoint2, TPointF());
}

// --- small helpers -------------------------------------------------------------------------------

TEST(Tangent3Helpers, Angles)
{
  EXPECT_FLOAT_EQ(VectorAngleDeg({0, 1}), 90.0f);
  EXPECT_FLOAT_EQ(VectorAngleDeg({-1, 0}), 180.0f);
  EXPECT_FLOAT_EQ(VectorAngleDeg({0, -1}), -90.0f);
  struct Case {
    double in, out;
  };
  for (const Case& c : {Case{-90, 270}, Case{360, 0}, Case{725, 5}, Case{-720, 0}, Case{359.5, 359.5}}) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(NormalizeDeg(c.in), c.out);
  }
  EXPECT_DOUBLE_EQ(SignedAngleDiffDeg(10, 350), 20);
  EXPECT_DOUBLE_EQ(SignedAngleDiffDeg(350, 10), -20);
  EXPECT_DOUBLE_EQ(SignedAngleDiffDeg(0, 180), 180);
  EXPECT_DOUBLE_EQ(SignedAngleDiffDeg(180, 0), 180);
}

TEST(Tangent3Helpers, NormalizeDegTerminatesOnHugeAndInfiniteAngles)
{
  const double huge = NormalizeDeg(1e300);
  EXPECT_GE(huge, 0.0);
  EXPECT_LT(huge, 360.0);
  EXPECT_TRUE(std::isnan(NormalizeDeg(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(NormalizeDeg(-std::numeric_limits<double>::infinity())));
}

TEST(Tangent3Helpers, SafeNormalizeAndFootPoint)
{
  EXPECT_TRUE(pointNear(SafeNormalize({3, 4}), {0.6f, 0.8f}, 1e-7));
  EXPECT_EQ(SafeNormalize({1e-10f, 0}), TPointF());
  EXPECT_EQ(PrimitiveFootPoint(circlePrim(3, 4, 1)), TPointF(3, 4));
  EXPECT_TRUE(pointNear(PrimitiveFootPoint(linePrim(-5, 5, 5, -5)), {0, 0}, 1e-6));
  EXPECT_TRUE(pointNear(PrimitiveFootPoint(linePrim(0, 5, 5, 0)), {2.5f, 2.5f}, 1e-6));
}
