// Two-primitive tangent tools. Checks:
// - line-equation records: normalisation, the two routes from a segment (ToLineEq is all zero for
//   a degenerate segment, LineEqOfLine a vertical line) and their common orientation;
// - sign conventions: the through-point residual's sign −1 encloses a base circle, the fixed-radius
//   solver's sign −1 lies inside it;
// - common tangents of two circles (8 entries, each line twice; 4 for crossing; none nested) and
//   the sticky choice of the nearest one;
// - fixed-radius circles in every mix of circles and lines, listed by sign pair;
// - the Newton through-point search, judged by residual and count;
// - the tracker keeps its previous choice when an update fails.
#include "geometry/GeomTangentTools.h"
#include "geometry/TangentTestPrimitives.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora;

namespace {

::testing::AssertionResult pointNear(const TPointF& actual, const TPointF& expected, double tol)
{
  // Widening to double before subtracting keeps float rounding out of the difference, so d
  // reflects only the rounding already stored in the two points.
  const double d = std::hypot(double(actual.x) - expected.x, double(actual.y) - expected.y);
  // The bound is inclusive, so a tolerance of 0 demands an exact match and still passes for one. A
  // NaN coordinate makes this comparison false and ends up as a failure.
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

} // namespace

// --- records ---------------------------------------------------------------------------------

TEST(TangentRecords, LineEqCreateNormalisesOrZeroes)
{
  // The normal (3, 4) has length 5, and C is divided by it as well: 3/5, 4/5, 10/5.
  const TGeomLineEq l = TGeomLineEq::Create(3, 4, 10);
  EXPECT_DOUBLE_EQ(l.A, 0.6);
  EXPECT_DOUBLE_EQ(l.B, 0.8);
  EXPECT_DOUBLE_EQ(l.C, 2.0);
  // A normal this short is not divided out, which would turn C into 5e10. C is zeroed together
  // with A and B, so a caller can recognise the unusable line by an all-zero record.
  const TGeomLineEq z = TGeomLineEq::Create(1e-10, 0, 5);
  EXPECT_EQ(z.A, 0.0);
  EXPECT_EQ(z.B, 0.0);
  EXPECT_EQ(z.C, 0.0);
}

TEST(TangentRecords, LineEqDistancesAndFoot)
{
  // The normal is the segment direction turned 90° counter-clockwise, so points to the left of
  // start → end have positive distance. Swapping the end points would flip the signs below.
  const TGeomLineEq l = TGeomLineEq::FromPoints({0, 0}, {10, 0}); // y = 0, normal (0, 1)
  EXPECT_DOUBLE_EQ(l.SignedDistanceToPoint({3, 2}), 2.0);
  EXPECT_DOUBLE_EQ(l.SignedDistance({3, -2}), -2.0);
  EXPECT_DOUBLE_EQ(l.DistanceToPoint({3, -2}), 2.0);
  // The foot is the point minus its signed distance times the normal: (3, −2) − (−2)·(0, 1) = (3,
  // 0). These numbers are exact in float, hence the zero tolerance.
  EXPECT_TRUE(pointNear(l.FootPoint({3, -2}), {3, 0}, 0));
  EXPECT_TRUE(pointNear(FootOnLineEq(l, {7, 5}), {7, 0}, 0));
}

TEST(TangentRecords, BothRoutesShareOrientationButDifferOnDegenerateSegment)
{
  // Direction (3, 4) of length 5 turned counter-clockwise gives the normal (−4, 3)/5 = (−0.8,
  // 0.6), which both routes must produce with the same sign.
  const TGeomLine seg = TGeomLine::Create({1, 2}, {4, 6});
  const TGeomLineEq a = seg.ToLineEq();
  const TGeomLineEq b = LineEqOfLine(seg);
  EXPECT_NEAR(a.A, -0.8, 1e-12);
  EXPECT_NEAR(a.B, 0.6, 1e-12);
  EXPECT_NEAR(a.A, b.A, 1e-12);
  EXPECT_NEAR(a.B, b.B, 1e-12);
  EXPECT_NEAR(a.C, b.C, 1e-12);
  EXPECT_NEAR(a.SignedDistance({1, 2}), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(seg.Length(), 5.0);
  EXPECT_EQ(seg.Direction(), TPointF(3, 4));

  // Coincident end points give no direction, and here the two routes part. Callers depend on which
  // one they use: the residual sees the all-zero record, the fixed-radius solver the vertical
  // line.
  const TGeomLine point = TGeomLine::Create({3, 7}, {3, 7});
  const TGeomLineEq zero = point.ToLineEq();
  EXPECT_EQ(zero.A, 0.0);
  EXPECT_EQ(zero.B, 0.0);
  EXPECT_EQ(zero.C, 0.0);
  const TGeomLineEq vertical = LineEqOfLine(point);
  EXPECT_EQ(vertical.A, 1.0);
  EXPECT_EQ(vertical.B, 0.0);
  // The record 1·x + 0·y − 3 = 0 is the line x = 3, so only the x coordinate of the point (3, 7)
  // survives.
  EXPECT_EQ(vertical.C, -3.0);
}

TEST(TangentRecords, PrimitiveKeepsOnlyItsOwnMember)
{
  // The member that does not match Kind stays at its default, so code that reads it without
  // checking Kind gets zeros rather than stale geometry.
  const TGeomPrimitive c = circlePrim(1, 2, 3);
  EXPECT_EQ(c.Kind, gpkCircle);
  EXPECT_EQ(c.Line.StartPoint, TPointF());
  EXPECT_EQ(c.Line.EndPoint, TPointF());
  const TGeomPrimitive l = linePrim(1, 2, 3, 4);
  EXPECT_EQ(l.Kind, gpkLine);
  EXPECT_EQ(l.Circle.Center, TPointF());
  EXPECT_EQ(l.Circle.Radius, 0.0);
}

TEST(TangentRecords, SameCircleBoundsAreInclusiveAndIgnoreSigns)
{
  // Centres 0.5 apart and radii differing by 0.5 sit exactly on both limits. The value 0.5 is
  // exact in binary, so the inclusive comparison is not blurred by rounding. The signs are
  // opposite on purpose.
  const TGeomTangentCircleSolution a{true, {{0, 0}, 5.0}, -1, 1};
  const TGeomTangentCircleSolution b{true, {{0.5f, 0}, 5.5}, 1, -1};
  EXPECT_TRUE(SameCircle(a, b, 0.5, 0.5));
  // Each of the two calls tightens one limit alone, which shows that centre and radius must both
  // agree.
  EXPECT_FALSE(SameCircle(a, b, 0.49, 0.5));
  EXPECT_FALSE(SameCircle(a, b, 0.5, 0.49));
  EXPECT_DOUBLE_EQ(VecLength({3, 4}), 5.0);
  EXPECT_DOUBLE_EQ(GeomPointDistance({1, 1}, {4, 5}), 5.0);
}

// --- small routines --------------------------------------------------------------------------

TEST(TangentTools, SolveLinear3x3SolvesAndReportsSingular)
{
  double x = 0, y = 0, z = 0;
  // The zero in the top left corner makes row exchange necessary, since elimination in the given
  // order would divide by zero. Check of the expected answer (1, 2, 3): 2·2 + 3 = 7, 1 + 2 + 3 =
  // 6, 2·1 + 2 = 4.
  ASSERT_TRUE(SolveLinear3x3({{{0, 2, 1}, {1, 1, 1}, {2, 1, 0}}}, {7, 6, 4}, x, y, z));
  EXPECT_NEAR(x, 1.0, 1e-12);
  EXPECT_NEAR(y, 2.0, 1e-12);
  EXPECT_NEAR(z, 3.0, 1e-12);
  // The second row and its right side are both twice the first, so the system has infinitely many
  // solutions. That counts as singular too, not just a contradictory system.
  EXPECT_FALSE(SolveLinear3x3({{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}}, {1, 2, 3}, x, y, z));
  // A pivot of 1e-10 is below this solver's 1e-9 threshold.
  EXPECT_FALSE(SolveLinear3x3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-10}}}, {1, 1, 1}, x, y, z));
}

TEST(TangentTools, PassesCircleFilterTable)
{
  struct Case {
    int s1, s2;
    bool all, external, internal;
  };
  // External needs both signs +1, and one −1 is enough for internal. The two filters therefore
  // split the four pairs without overlap, and a pair with mixed signs is internal.
  const Case cases[] = {
      {-1, -1, true, false, true}, {-1, 1, true, false, true}, {1, -1, true, false, true}, {1, 1, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "signs " << c.s1 << ", " << c.s2);
    EXPECT_EQ(PassesCircleFilter(c.s1, c.s2, tcfAll), c.all);
    EXPECT_EQ(PassesCircleFilter(c.s1, c.s2, tcfExternalOnly), c.external);
    EXPECT_EQ(PassesCircleFilter(c.s1, c.s2, tcfInternalOnly), c.internal);
  }
}

TEST(TangentTools, ResidualSignConventions)
{
  const TGeomPrimitive base = circlePrim(0, 0, 2);
  // Arguments after the sign are the centre x, the centre y and the radius r of the tried circle.
  // Here |c − Q| = 5 and R + r = 2 + 3.
  EXPECT_DOUBLE_EQ(TangencyResidual(base, 1, 5, 0, 3), 0.0);  // external: |c − Q| = R + r
  EXPECT_DOUBLE_EQ(TangencyResidual(base, -1, 1, 0, 3), 0.0); // enclosing: |c − Q| = r − R
  // Same position as the external case but with the enclosing sign: 5 − (3 − 2) = 4, so the sign
  // alone decides whether a circle counts as tangent.
  EXPECT_DOUBLE_EQ(TangencyResidual(base, -1, 5, 0, 3), 4.0);
  // The plain formula would give 0 − 5 = −5 here, but the direction from the base centre to the
  // circle centre is undefined, so a huge value marks the position as unusable.
  EXPECT_EQ(TangencyResidual(base, 1, 0, 0, 3), 1e100); // centre on the base centre

  const TGeomPrimitive line = linePrim(0, 0, 10, 0); // normal (0, 1)
  // For a line the residual is signed distance − s·r: 2 − 2 = 0 here, −2 + 2 = 0 on the other
  // side, and 2 + 2 = 4 when the sign names the wrong side.
  EXPECT_DOUBLE_EQ(TangencyResidual(line, 1, 3, 2, 2), 0.0);
  EXPECT_DOUBLE_EQ(TangencyResidual(line, -1, 3, -2, 2), 0.0);
  EXPECT_DOUBLE_EQ(TangencyResidual(line, -1, 3, 2, 2), 4.0);

  // A degenerate segment has an all-zero equation here: −s·r wherever the centre is.
  const TGeomPrimitive dot = linePrim(4, 4, 4, 4);
  // At x = 4 the vertical line through the dot would give the same residual as the all-zero
  // record. The other values tell them apart: x = 0, for example, would add −4.
  for (double cx : {-10.0, 0.0, 4.0, 17.5}) {
    EXPECT_DOUBLE_EQ(TangencyResidual(dot, 1, cx, 3, 2.5), -2.5);
    EXPECT_DOUBLE_EQ(TangencyResidual(dot, -1, cx, 3, 2.5), 2.5);
  }
}

TEST(TangentTools, ResidualNormSentinels)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  // Radius zero, a negative radius and a centre lying on the through-point are each answered with
  // the sentinel, so a minimiser comparing norms rejects them without a separate check.
  EXPECT_EQ(TangentResidualNorm(a, b, {5, 5}, 5, 0, 0.0, 1, 1), 1e100);
  EXPECT_EQ(TangentResidualNorm(a, b, {5, 5}, 5, 0, -1.0, 1, 1), 1e100);
  EXPECT_EQ(TangentResidualNorm(a, b, {5, 5}, 5, 5, 4.0, 1, 1), 1e100);
  // Centre (5, 0) radius 4: tangent externally to both, 1 off the point (5, 5).
  EXPECT_DOUBLE_EQ(TangentResidualNorm(a, b, {5, 5}, 5, 0, 4.0, 1, 1), 1.0);
}

// --- Newton through a point --------------------------------------------------------------------

TEST(TangentNewton, SolvesTwoLinesThroughPoint)
{
  // y = 0 (normal (0, 1)) and x = 0 from (0, 0) to (0, 10) (normal (−1, 0)); point (3, 1).
  const TGeomPrimitive l1 = linePrim(0, 0, 10, 0), l2 = linePrim(0, 0, 0, 10);
  const TPointF P(3, 1);
  TGeomTangentCircleSolution sol;
  // The signs (1, −1) put the centre above y = 0 and, as the second normal points to −x, to the
  // right of x = 0. That is the quadrant holding P.
  ASSERT_TRUE(SolveTangentCircleNewton(l1, l2, P, 1, -1, {2, 2}, 2.0, sol));
  EXPECT_TRUE(sol.Valid);
  EXPECT_EQ(sol.Sign1, 1);
  EXPECT_EQ(sol.Sign2, -1);
  // The centre is (r, r), so passing through (3, 1) means (r − 3)² + (r − 1)² = r², or r² − 8r +
  // 10 = 0 with roots 4 ± √6. Starting from radius 2 leads to the smaller root, about 1.55.
  EXPECT_NEAR(sol.Circle.Radius, 4.0 - std::sqrt(6.0), 1e-5);
  EXPECT_TRUE(pointNear(sol.Circle.Center, {float(4 - std::sqrt(6.0)), float(4 - std::sqrt(6.0))}, 1e-5));
  EXPECT_LE(TangentResidualNorm(l1, l2, P, sol.Circle.Center.x, sol.Circle.Center.y, sol.Circle.Radius, 1, -1), 1e-8);
}

TEST(TangentNewton, StartRadiusBelowHalfStartsFromHalf)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  TGeomTangentCircleSolution fromSmall, fromHalf, fromOther;
  ASSERT_TRUE(SolveTangentCircleNewton(a, b, {5, 5}, 1, 1, {5, 2}, 0.2, fromSmall));
  ASSERT_TRUE(SolveTangentCircleNewton(a, b, {5, 5}, 1, 1, {5, 2}, 0.5, fromHalf));
  ASSERT_TRUE(SolveTangentCircleNewton(a, b, {5, 5}, 1, 1, {5, 2}, 0.0, fromOther));
  // Exact equality is intended: once the start radius is raised to 0.5, the iterations are
  // identical step by step. A tolerance would also accept different starts that merely converge to
  // the same circle.
  EXPECT_EQ(fromSmall.Circle.Center, fromHalf.Circle.Center);
  EXPECT_EQ(fromSmall.Circle.Radius, fromHalf.Circle.Radius);
  EXPECT_EQ(fromOther.Circle.Radius, fromHalf.Circle.Radius);
}

TEST(TangentNewton, FailureLeavesSolutionInvalid)
{
  // Two coincident circles of the same size and a point far outside: no circle through the point
  // is tangent externally to one and enclosing the other.
  const TGeomPrimitive a = circlePrim(0, 0, 1);
  // The solution goes in marked valid with plausible values, so the test fails if a failed search
  // simply leaves its output untouched.
  TGeomTangentCircleSolution sol{true, {{1, 1}, 1}, 1, 1};
  // With both base circles equal, the signs ask for |c − Q| = r + 1 and |c − Q| = r − 1 at once,
  // which no centre can satisfy.
  EXPECT_FALSE(SolveTangentCircleNewton(a, a, {50, 0}, 1, -1, {10, 10}, 5, sol));
  EXPECT_FALSE(sol.Valid);
}

TEST(TangentNewton, MultiStartFindsEveryCircleOfTwoCirclesThroughPoint)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  const TPointF P(5, 5);
  TGeomTangentCircleSolutionArray list;
  int count = -1;
  ASSERT_TRUE(FindTangentCirclesMultiStart(a, b, P, list, count));
  // One circle per sign pair: external to both, enclosing one or the other, enclosing both.
  ASSERT_EQ(count, 4);
  // Results are grouped by sign pair with −1 before +1, the first sign varying slowest. By
  // symmetry the equal-sign circles are centred on x = 5: enclosing both gives centre (5, −1.125)
  // and radius 6.125, external to both gives (5, 0.9167) and radius 4.0833.
  const int expectedSigns[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const TGeomTangentCircleSolution& s = list[i];
    EXPECT_TRUE(s.Valid);
    EXPECT_EQ(s.Sign1, expectedSigns[i][0]);
    EXPECT_EQ(s.Sign2, expectedSigns[i][1]);
    EXPECT_LE(CandidateResidual(s, a, b, P), 1e-3);
    EXPECT_LE(TangentResidualNorm(a, b, P, s.Circle.Center.x, s.Circle.Center.y, s.Circle.Radius, s.Sign1, s.Sign2),
              1e-8);
    // Different starts can converge to the same circle, so each entry is compared with the earlier
    // ones to show that duplicates within 0.5 were dropped.
    for (int j = 0; j < i; ++j) EXPECT_FALSE(SameCircle(s, list[j], 0.5, 0.5));
  }
}

TEST(TangentNewton, MultiStartOnLinesFindsBothCirclesOfTheQuadrant)
{
  const TGeomPrimitive l1 = linePrim(0, 0, 10, 0), l2 = linePrim(0, 0, 0, 10);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(FindTangentCirclesMultiStart(l1, l2, {3, 1}, list, count));
  // A circle tangent to both axes cannot cross either, so one through (3, 1) must lie in that
  // point's quadrant. The other three sign pairs contribute nothing, and both roots 4 ± √6 share
  // one pair.
  ASSERT_EQ(count, 2);
  std::vector<double> radii;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].Sign1, 1);
    EXPECT_EQ(list[i].Sign2, -1);
    radii.push_back(list[i].Circle.Radius);
  }
  // Both circles have the same signs, so their order in the list is not part of what is tested.
  // Sorting makes the radius checks independent of it.
  std::sort(radii.begin(), radii.end());
  EXPECT_NEAR(radii[0], 4.0 - std::sqrt(6.0), 1e-4);
  EXPECT_NEAR(radii[1], 4.0 + std::sqrt(6.0), 1e-4);
}

TEST(TangentNewton, BestCircleIsSmallAndNearAndSticksToPreviousSigns)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  const TPointF M(5, 5);
  TGeomTangentCircleSolution best;
  ASSERT_TRUE(SolveBestTangentCircle(a, b, M, false, {}, best));
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(FindTangentCirclesMultiStart(a, b, M, list, count));
  // A lower score is better. The 1e-3 slack lets the returned circle differ slightly from its
  // listed counterpart.
  for (int i = 0; i < count; ++i)
    EXPECT_LE(ScoreTangentCandidate(best, M, false, {}), ScoreTangentCandidate(list[i], M, false, {}) + 1e-3);

  // With a previous choice on another sign pair, the score keeps that pair.
  TGeomTangentCircleSolution prev;
  // The enclosing pair is not the natural winner. Each circle passes through M, so its score is
  // (0.05 + 0.03)·r, about 0.49 for radius 6.125 against 0.33 for the external circle of radius
  // 4.083. Keeping it therefore proves the previous choice matters.
  for (int i = 0; i < count; ++i)
    if (list[i].Sign1 == -1 && list[i].Sign2 == -1) prev = list[i];
  ASSERT_TRUE(prev.Valid);
  TGeomTangentCircleSolution sticky;
  // The point moves by only 0.2, so the matching circle moves little, while a candidate with
  // another sign pair pays the sign-change penalty of 40.
  ASSERT_TRUE(SolveBestTangentCircle(a, b, {5.2f, 5}, true, prev, sticky));
  EXPECT_EQ(sticky.Sign1, -1);
  EXPECT_EQ(sticky.Sign2, -1);
  EXPECT_LE(CandidateResidual(sticky, a, b, {5.2f, 5}), 1e-3);

  TGeomTangentCircleSolution viaCircles;
  // The entry point taking plain circles must agree exactly with the one taking primitives, hence
  // equality rather than a tolerance.
  ASSERT_TRUE(FindTangentCirclesForCircles(a.Circle, b.Circle, M, false, {}, viaCircles));
  EXPECT_EQ(viaCircles.Circle.Center, best.Circle.Center);
  EXPECT_EQ(viaCircles.Circle.Radius, best.Circle.Radius);
}

TEST(TangentNewton, ScoreAddsPenaltiesOnlyWithPrevious)
{
  const TGeomTangentCircleSolution s{true, {{3, 4}, 10}, 1, -1};
  // Without a previous choice the score is 0.05 times the radius plus 0.03 times the distance from
  // centre to point: 0.5 + 0.15 = 0.65.
  EXPECT_DOUBLE_EQ(ScoreTangentCandidate(s, {0, 0}, false, {}), 0.05 * 10 + 0.03 * 5);
  const TGeomTangentCircleSolution prev{true, {{3, 0}, 8}, -1, -1};
  // The previous choice adds 1.5 per unit of centre shift, 1.2 per unit of radius change and 40
  // for the changed sign: 0.65 + 6 + 2.4 + 40 = 49.05. The sign term dominates unless the circle
  // jumps far.
  EXPECT_DOUBLE_EQ(ScoreTangentCandidate(s, {0, 0}, true, prev), 0.05 * 10 + 0.03 * 5 + 1.5 * 4 + 1.2 * 2 + 40);
}

TEST(TangentNewton, CandidateResidualAndPolish)
{
  const TGeomPrimitive l1 = linePrim(0, 0, 10, 0), l2 = linePrim(0, 0, 0, 10);
  const TPointF P(3, 1);
  EXPECT_EQ(CandidateResidual({}, l1, l2, P), 1e100);
  // The valid flag alone is not trusted: a zero radius yields the same sentinel as an unset
  // solution.
  EXPECT_EQ(CandidateResidual({true, {{1, 1}, 0}, 1, -1}, l1, l2, P), 1e100);

  const double r = 4.0 - std::sqrt(6.0);
  // The offsets leave the circle 0.05 off the first line (−0.03 − 0.02) and 0.03 off the second
  // (0.05 − 0.02), close enough for polishing to converge to the nearby root.
  const TGeomTangentCircleSolution rough{true, {{float(r + 0.05), float(r - 0.03)}, r + 0.02}, 1, -1};
  const double before = CandidateResidual(rough, l1, l2, P);
  const TGeomTangentCircleSolution polished = PolishTangentCircle(rough, l1, l2, P);
  EXPECT_TRUE(polished.Valid);
  EXPECT_LT(CandidateResidual(polished, l1, l2, P), before);

  const TGeomTangentCircleSolution invalid{false, {{1, 2}, 3}, 1, 1};
  // An invalid solution is returned as it came, neither repaired nor marked valid.
  const TGeomTangentCircleSolution same = PolishTangentCircle(invalid, l1, l2, P);
  EXPECT_FALSE(same.Valid);
  EXPECT_EQ(same.Circle.Center, invalid.Circle.Center);
}

TEST(TangentNewton, PolishNeverWorsensEnclosingCircleSolution)
{
  const TGeomPrimitive a = circlePrim(0, 0, 1), b = circlePrim(10, 0, 1);
  const TPointF P(5, 5);
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(FindTangentCirclesMultiStart(a, b, P, list, count));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const TGeomTangentCircleSolution p = PolishTangentCircle(list[i], a, b, P);
    // No slack is allowed: when polishing cannot improve an already converged circle, the result
    // must be no worse than the input. Signs must survive too, because stickiness compares them.
    EXPECT_LE(CandidateResidual(p, a, b, P), CandidateResidual(list[i], a, b, P));
    EXPECT_EQ(p.Sign1, list[i].Sign1);
    EXPECT_EQ(p.Sign2, list[i].Sign2);
  }
}

// --- common tangents ---------------------------------------------------------------------------

TEST(CommonTangents, SeparateCirclesGiveEightEntriesEachLineTwice)
{
  TGeomCommonTangentSolutionArray list;
  int count = 0;
  ASSERT_TRUE(CircleCircleCommonTangents(TGeomCircle::Create({0, 0}, 1), TGeomCircle::Create({10, 0}, 1), list, count));
  ASSERT_EQ(count, 8);
  // With all eight sign and branch combinations present, BranchIndex equals the list position.
  // That does not hold once combinations are missing, as for crossing circles.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list[i].BranchIndex, i);

  const TGeomCommonTangentSolution& e0 = list[0];
  EXPECT_TRUE(e0.Valid);
  EXPECT_EQ(e0.Sign1, -1);
  EXPECT_EQ(e0.Sign2, -1);
  EXPECT_NEAR(e0.Line.A, 0.0, 1e-12);
  EXPECT_NEAR(e0.Line.B, 1.0, 1e-12);
  // The line is y − 1 = 0, so both centres lie at signed distance −1, matching sign −1 times
  // radius 1.
  EXPECT_NEAR(e0.Line.C, -1.0, 1e-12);
  EXPECT_TRUE(pointNear(e0.TangentPoint1, {0, 1}, 1e-6));
  EXPECT_TRUE(pointNear(e0.TangentPoint2, {10, 1}, 1e-6));

  // (−s1, −s2, other branch) gives the same line and touch points.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const TGeomCommonTangentSolution& a = list[i];
    const TGeomCommonTangentSolution& b = list[7 - i];
    EXPECT_EQ(b.Sign1, -a.Sign1);
    EXPECT_EQ(b.Sign2, -a.Sign2);
    // The twins share one stored orientation although their signs are opposite. Entry 7 has signs
    // (1, 1) yet the same line as entry 0, with both centres on its negative side, so the signs
    // cannot be read back from the stored equation.
    EXPECT_NEAR(a.Line.A, b.Line.A, 1e-12);
    EXPECT_NEAR(a.Line.B, b.Line.B, 1e-12);
    EXPECT_NEAR(a.Line.C, b.Line.C, 1e-12);
    EXPECT_TRUE(pointNear(a.TangentPoint1, b.TangentPoint1, 1e-5));
    EXPECT_TRUE(pointNear(a.TangentPoint2, b.TangentPoint2, 1e-5));
    EXPECT_NEAR(a.Line.DistanceToPoint({0, 0}), 1.0, 1e-9);
    EXPECT_NEAR(a.Line.DistanceToPoint({10, 0}), 1.0, 1e-9);
  }
}

TEST(CommonTangents, CrossingCirclesGiveOuterTangentsTwice)
{
  TGeomCommonTangentSolutionArray list;
  int count = 0;
  ASSERT_TRUE(CircleCircleCommonTangents(TGeomCircle::Create({0, 0}, 2), TGeomCircle::Create({3, 0}, 2), list, count));
  ASSERT_EQ(count, 4);
  // The centres are 3 apart and the radii add up to 4, so the inner tangents at indices 2 to 5 do
  // not exist. The remaining entries keep their original BranchIndex instead of being renumbered,
  // which lets a previous choice still be recognised.
  const int branches[4] = {0, 1, 6, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].BranchIndex, branches[i]);
    EXPECT_EQ(list[i].Sign1, list[i].Sign2);
    EXPECT_NEAR(std::fabs(list[i].Line.C), 2.0, 1e-9); // y = ±2
  }
}

TEST(CommonTangents, NestedOrConcentricCirclesGiveNone)
{
  TGeomCommonTangentSolutionArray list;
  int count = 5;
  // The centre distance 1 is less than the radius difference 4, so one circle lies strictly inside
  // the other. The count starts at 5 to show that it is reset on failure.
  EXPECT_FALSE(CircleCircleCommonTangents(TGeomCircle::Create({0, 0}, 5), TGeomCircle::Create({1, 0}, 1), list, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(CircleCircleCommonTangents(TGeomCircle::Create({2, 2}, 5), TGeomCircle::Create({2, 2}, 1), list, count));
  EXPECT_EQ(count, 0);
  TGeomCommonTangentSolution sol;
  // Set beforehand so that the check below proves the flag is cleared, not merely never set.
  sol.Valid = true;
  EXPECT_FALSE(
      FindNearestCommonTangent(TGeomCircle::Create({0, 0}, 5), TGeomCircle::Create({1, 0}, 1), {0, 0}, false, {}, sol));
  EXPECT_FALSE(sol.Valid);
}

TEST(CommonTangents, TangentLineOfCirclesDistancesAndFailure)
{
  TGeomLineEq l;
  // The last two numbers are signed distances the line must keep from the two centres. They may
  // differ by at most the centre distance: here 1.5 − (−2.5) = 4 against 10.
  ASSERT_TRUE(TangentLineOfCircles({1, 2}, {7, 10}, true, 1.5, -2.5, l));
  EXPECT_NEAR(l.SignedDistance({1, 2}), 1.5, 1e-9);
  EXPECT_NEAR(l.SignedDistance({7, 10}), -2.5, 1e-9);
  EXPECT_NEAR(std::hypot(l.A, l.B), 1.0, 1e-12);
  EXPECT_FALSE(TangentLineOfCircles({1, 2}, {1, 2}, true, 1, 1, l));  // same centre
  // The requested distances 2 and −2 differ by 4, but the centres are only 3 apart, so no line can
  // satisfy both.
  EXPECT_FALSE(TangentLineOfCircles({0, 0}, {3, 0}, true, 2, -2, l)); // crossing pair
}

TEST(CommonTangents, NormalizeLineEqSign)
{
  // With A zero, the sign of B decides, and C is negated along with it so that the line itself
  // stays the same. The flipped A may be −0.0, which still compares equal to 0.0.
  const TGeomLineEq a = NormalizeLineEqSign({0, -1, 5});
  EXPECT_EQ(a.A, 0.0);
  EXPECT_EQ(a.B, 1.0);
  EXPECT_EQ(a.C, -5.0);
  // A tiny A is kept as it is and not rounded to zero.
  const TGeomLineEq b = NormalizeLineEqSign({1e-10, 1, 0});
  EXPECT_EQ(b.A, 1e-10);
  EXPECT_EQ(b.B, 1.0);
  // A takes precedence over B: the record is negated to make A positive even though that turns B
  // negative.
  const TGeomLineEq c = NormalizeLineEqSign({-0.6, 0.8, 2});
  EXPECT_EQ(c.A, 0.6);
  EXPECT_EQ(c.B, -0.8);
  EXPECT_EQ(c.C, -2.0);
}

TEST(CommonTangents, NearestPicksTheClosestLine)
{
  const TGeomCircle c1 = TGeomCircle::Create({0, 0}, 1), c2 = TGeomCircle::Create({10, 0}, 1);
  TGeomCommonTangentSolution top, bottom;
  // From (5, 3) the line y = 1 is 2 away and y = −1 is 4 away. The inner tangents cross at (5, 0)
  // and are about 2.94 away, so the top line wins clearly.
  ASSERT_TRUE(FindNearestCommonTangent(c1, c2, {5, 3}, false, {}, top));
  EXPECT_TRUE(top.Valid);
  EXPECT_NEAR(top.Line.SignedDistance({5, 1}), 0.0, 1e-6); // y = 1
  ASSERT_TRUE(FindNearestCommonTangent(c1, c2, {5, -3}, false, {}, bottom));
  EXPECT_NEAR(bottom.Line.SignedDistance({5, -1}), 0.0, 1e-6); // y = −1
  EXPECT_NE(top.BranchIndex, bottom.BranchIndex);
}

// Outer tangents y = ±R of two circles of radius R far apart; from (50, −R − 2) the bottom line is
// 2 away and the top line 2R + 2, so the previous top line stays while 2R ≤ 6.0.
TEST(CommonTangents, NearestSticksToPreviousBranchWithinSix)
{
  struct Case {
    double radius;
    bool staysOnTop;
  };
  const Case cases[] = {{1.0, true}, {2.95, true}, {3.05, false}, {10.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const TGeomCircle c1 = TGeomCircle::Create({0, 0}, c.radius), c2 = TGeomCircle::Create({100, 0}, c.radius);
    const TPointF below(50, float(-c.radius - 2));
    TGeomCommonTangentSolution top, bottom, sol;
    ASSERT_TRUE(FindNearestCommonTangent(c1, c2, {50, float(c.radius + 2)}, false, {}, top));
    ASSERT_TRUE(FindNearestCommonTangent(c1, c2, below, false, {}, bottom));
    // Guards the cases that follow: if both queries returned the same branch, the comparison could
    // not show which line was kept.
    ASSERT_NE(top.BranchIndex, bottom.BranchIndex);
    ASSERT_TRUE(FindNearestCommonTangent(c1, c2, below, true, top, sol));
    // Each line appears under two indices, so comparing BranchIndex also requires the choice
    // between the twins to be repeatable.
    EXPECT_EQ(sol.BranchIndex, c.staysOnTop ? top.BranchIndex : bottom.BranchIndex);
  }
}

// --- intersections ---------------------------------------------------------------------------

TEST(TangentIntersections, Circles)
{
  TPointF p1, p2;
  int count = -1;
  // The chord's midpoint is 3 along the centre line and its half length is √(25 − 9) = 4. The
  // first point is the one to the left of the direction from first to second centre.
  IntersectCircles({0, 0}, {6, 0}, 5, 5, p1, p2, count);
  ASSERT_EQ(count, 2);
  EXPECT_TRUE(pointNear(p1, {3, 4}, 1e-6));
  EXPECT_TRUE(pointNear(p2, {3, -4}, 1e-6));
  IntersectCircles({0, 0}, {10, 0}, 5, 5, p1, p2, count);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(pointNear(p1, {5, 0}, 1e-6));
  IntersectCircles({0, 0}, {11, 0}, 5, 5, p1, p2, count);
  EXPECT_EQ(count, 0);
  IntersectCircles({0, 0}, {1, 0}, 5, 1, p1, p2, count); // nested
  EXPECT_EQ(count, 0);
  // Identical circles share every point, yet the result is a count of 0, the same as for circles
  // that do not meet.
  IntersectCircles({2, 2}, {2, 2}, 5, 5, p1, p2, count); // same centre
  EXPECT_EQ(count, 0);
}

TEST(TangentIntersections, LineAndCircleAndTwoLines)
{
  const TGeomLineEq l = TGeomLineEq::FromPoints({0, 3}, {10, 3}); // y = 3
  TPointF p1, p2;
  int count = -1;
  // The line is 3 from the centre, so the half chord is √(25 − 9) = 4, and the points come in the
  // order of the segment's direction, −4 before 4.
  IntersectLineEqCircle(l, {0, 0}, 5, p1, p2, count);
  ASSERT_EQ(count, 2);
  EXPECT_TRUE(pointNear(p1, {-4, 3}, 1e-6));
  EXPECT_TRUE(pointNear(p2, {4, 3}, 1e-6));
  // A radius equal to the distance gives one touching point rather than two equal ones, so callers
  // do not list the same centre twice.
  IntersectLineEqCircle(l, {0, 0}, 3, p1, p2, count);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(pointNear(p1, {0, 3}, 1e-6));
  IntersectLineEqCircle(l, {0, 0}, 2.9, p1, p2, count);
  EXPECT_EQ(count, 0);

  TPointF p;
  ASSERT_TRUE(IntersectLineEqs(l, TGeomLineEq::FromPoints({2, 0}, {2, 1}), p));
  EXPECT_TRUE(pointNear(p, {2, 3}, 1e-6));
  EXPECT_FALSE(IntersectLineEqs(l, TGeomLineEq::FromPoints({0, 5}, {1, 5}), p));

  const TGeomLineEq off = OffsetLineEq(l, 2); // points 2 along the normal (0, 1): y = 5
  EXPECT_DOUBLE_EQ(off.SignedDistance({7, 5}), 0.0);
}

// --- fixed radius ------------------------------------------------------------------------------

TEST(FixedRadius, CrossingLinesGiveFourCentresInSignOrder)
{
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  ASSERT_TRUE(TangentCirclesFixedRadius(linePrim(0, 0, 10, 0), linePrim(0, 0, 0, 10), 1, list, count));
  ASSERT_EQ(count, 4);
  // Each centre lies at signed distance Sign·R from its line, and the second normal points to −x.
  // Signs (−1, −1) thus mean y = −1 and −x = −1, which is (1, −1).
  const TPointF centres[4] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
  const int signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(list[i].Valid);
    EXPECT_TRUE(pointNear(list[i].Circle.Center, centres[i], 1e-6));
    EXPECT_EQ(list[i].Circle.Radius, 1.0);
    EXPECT_EQ(list[i].Sign1, signs[i][0]);
    EXPECT_EQ(list[i].Sign2, signs[i][1]);
  }
  // Slots after the last result must be invalid, so code that scans all 32 without using count
  // finds no leftovers.
  for (int i = 4; i < 32; ++i) EXPECT_FALSE(list[i].Valid);
}

TEST(FixedRadius, ParallelLinesGiveNoneEvenAtDistanceTwoR)
{
  TGeomTangentCircleSolutionArray list;
  // A stale entry planted here must be cleared even though the call finds nothing.
  list[3].Valid = true;
  int count = 9;
  EXPECT_FALSE(TangentCirclesFixedRadius(linePrim(0, 0, 10, 0), linePrim(0, 5, 10, 5), 1, list, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(list[3].Valid);
  // Circles of radius 1 fit between these lines at any centre on y = 1. With infinitely many there
  // is no single crossing of the offset lines to report, so the result is none.
  EXPECT_FALSE(TangentCirclesFixedRadius(linePrim(0, 0, 10, 0), linePrim(0, 2, 10, 2), 1, list, count));
  EXPECT_EQ(count, 0);
}

TEST(FixedRadius, NonPositiveRadiusGivesNothing)
{
  TGeomTangentCircleSolutionArray list;
  int count = 3;
  // The value 1e-9 is still treated as zero, so the usable radius has to be larger than that.
  for (double R : {0.0, 1e-9, -2.0}) {
    EXPECT_FALSE(TangentCirclesFixedRadius(circlePrim(0, 0, 1), circlePrim(3, 0, 1), R, list, count));
    EXPECT_EQ(count, 0);
  }
}

TEST(FixedRadius, TwoCirclesSmallerThanRadiusOnlyExternal)
{
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  // A circle of radius 4 cannot lie inside one of radius 1, which rules out sign −1. Both centre
  // distances are 1 + 4 = 5, and with the base centres 6 apart that gives (3, ±4).
  ASSERT_TRUE(TangentCirclesFixedRadius(circlePrim(0, 0, 1), circlePrim(6, 0, 1), 4, list, count));
  ASSERT_EQ(count, 2);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].Sign1, 1);
    EXPECT_EQ(list[i].Sign2, 1);
    EXPECT_NEAR(dist(list[i].Circle.Center, {0, 0}), 5.0, 1e-5);
    EXPECT_NEAR(dist(list[i].Circle.Center, {6, 0}), 5.0, 1e-5);
  }
  EXPECT_TRUE(pointNear(list[0].Circle.Center, {3, 4}, 1e-5));
  EXPECT_TRUE(pointNear(list[1].Circle.Center, {3, -4}, 1e-5));
}

TEST(FixedRadius, SignMinusOneLiesInsideTheBaseCircle)
{
  // Big circle radius 10 at the origin, small one radius 1 at (7, 0), R = 1.5: the only circles lie
  // inside the big one (8.5 from its centre) and outside the small one (2.5 from its centre).
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  // The pair (1, 1) would need centre distances 11.5 and 2.5, which differ by 9 while the base
  // centres are only 7 apart. Distances 8.5 and 2.5 differ by 6, so those two circles do meet.
  ASSERT_TRUE(TangentCirclesFixedRadius(circlePrim(0, 0, 10), circlePrim(7, 0, 1), 1.5, list, count));
  ASSERT_EQ(count, 2);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].Sign1, -1);
    EXPECT_EQ(list[i].Sign2, 1);
    EXPECT_NEAR(dist(list[i].Circle.Center, {0, 0}), 8.5, 1e-5);
    EXPECT_NEAR(dist(list[i].Circle.Center, {7, 0}), 2.5, 1e-5);
  }
}

TEST(FixedRadius, LineFirstKeepsSign1OnTheLine)
{
  TGeomTangentCircleSolutionArray cl, lc;
  int nCl = 0, nLc = 0;
  const TGeomPrimitive circle = circlePrim(0, 5, 2), line = linePrim(-10, 0, 10, 0); // line y = 0
  ASSERT_TRUE(TangentCirclesFixedRadius(circle, line, 1.5, cl, nCl));
  ASSERT_TRUE(TangentCirclesFixedRadius(line, circle, 1.5, lc, nLc));
  ASSERT_EQ(nCl, nLc);
  // Without this the loop could pass on an empty list. One circle is expected: its centre (0, 1.5)
  // is 3.5 = 2 + 1.5 from (0, 5), and the offset line just touches that distance circle.
  ASSERT_GT(nLc, 0);
  for (int i = 0; i < nLc; ++i) {
    SCOPED_TRACE(i);
    // Swapping the arguments must give the same centres in the same order, with only the signs
    // exchanged.
    EXPECT_EQ(lc[i].Circle.Center, cl[i].Circle.Center);
    EXPECT_EQ(lc[i].Sign1, cl[i].Sign2);
    EXPECT_EQ(lc[i].Sign2, cl[i].Sign1);
    // Sign1 is the line's: the centre lies at signed distance Sign1·R from y = 0.
    EXPECT_NEAR(lc[i].Circle.Center.y, lc[i].Sign1 * 1.5, 1e-5);
  }
}

TEST(FixedRadius, DegenerateLineIsTheVerticalLineThroughItsPoint)
{
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  // The coincident points act as the line x = 4, giving centres at x = 3 and 5 and y = ±1.
  // TangencyResidual treats the same primitive as an all-zero equation, so these circles cannot be
  // verified with it.
  ASSERT_TRUE(TangentCirclesFixedRadius(linePrim(4, 4, 4, 4), linePrim(0, 0, 10, 0), 1, list, count));
  ASSERT_EQ(count, 4);
  for (int i = 0; i < count; ++i) EXPECT_NEAR(std::fabs(list[i].Circle.Center.x - 4.0), 1.0, 1e-6);
}

TEST(FixedRadius, CircleAndLineDirectEntryPoints)
{
  TGeomTangentCircleSolutionArray list;
  int count = 0;
  TangentCirclesFixedRadiusCL(TGeomCircle::Create({0, 0}, 1), TGeomLine::Create({-5, 3}, {5, 3}), 1, list, count);
  // Centres at distance 2 (external) from the origin on y = 2 or y = 4: y = 2 gives one touching
  // point (0, 2); y = 4 none. Internal (ρ = 0) is skipped.
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(pointNear(list[0].Circle.Center, {0, 2}, 1e-6));
  EXPECT_EQ(list[0].Sign1, 1);
  // The centre y = 2 lies below the line y = 3, whose normal points up, so the line's sign is −1.
  EXPECT_EQ(list[0].Sign2, -1);

  // Identical circles have the same centre, so the distance circles coincide and there is no
  // isolated centre to list. The count left over from the previous call must drop to 0.
  TangentCirclesFixedRadiusCC(TGeomCircle::Create({0, 0}, 1), TGeomCircle::Create({0, 0}, 1), 1, list, count);
  EXPECT_EQ(count, 0);
  TangentCirclesFixedRadiusLL(TGeomLine::Create({0, 0}, {1, 1}), TGeomLine::Create({0, 0}, {-1, 1}), 1, list, count);
  EXPECT_EQ(count, 4);
}

// --- tracker -----------------------------------------------------------------------------------

TEST(TangentTracker, CircleModeFollowsAndKeepsSigns)
{
  TGeomTangentTracker tracker;
  const TGeomCircle c1 = TGeomCircle::Create({0, 0}, 1), c2 = TGeomCircle::Create({10, 0}, 1);
  TGeomTangentCircleSolution circle;
  TGeomCommonTangentSolution line;
  // Set beforehand to show that an update in circle mode also clears the output it does not use,
  // so a caller never draws a leftover line.
  line.Valid = true;
  ASSERT_TRUE(tracker.Update(c1, c2, {5, 5}, gmTangentCircle, circle, line));
  EXPECT_TRUE(circle.Valid);
  EXPECT_FALSE(line.Valid);
  const int s1 = circle.Sign1, s2 = circle.Sign2;
  // Small steps keep the centre and radius terms of the score low, so the penalty for changing
  // signs holds the same sign pair along the path.
  for (float y : {5.2f, 5.4f, 5.6f, 5.8f}) {
    ASSERT_TRUE(tracker.Update(c1, c2, {5, y}, gmTangentCircle, circle, line));
    EXPECT_EQ(circle.Sign1, s1);
    EXPECT_EQ(circle.Sign2, s2);
    EXPECT_LE(CandidateResidual(circle, TGeomPrimitive::FromCircle(c1), TGeomPrimitive::FromCircle(c2), {5, y}), 1e-3);
  }
}

TEST(TangentTracker, FailedUpdateKeepsPreviousChoice)
{
  TGeomTangentTracker tracker;
  const TGeomCircle c1 = TGeomCircle::Create({0, 0}, 1), c2 = TGeomCircle::Create({10, 0}, 1);
  TGeomTangentCircleSolution circle;
  TGeomCommonTangentSolution line;
  ASSERT_TRUE(tracker.Update(c1, c2, {5, 3}, gmCommonTangent, circle, line));
  const int topBranch = line.BranchIndex;

  // Nested circles: no common tangent; the outputs are invalid.
  circle.Valid = true;
  // If this failed update overwrote the stored choice, the next one at (5, −3) would take the
  // bottom line, 2 away, instead of the top line, 4 away.
  EXPECT_FALSE(tracker.Update(TGeomCircle::Create({0, 0}, 5), TGeomCircle::Create({1, 0}, 1), {5, 3}, gmCommonTangent,
                              circle, line));
  EXPECT_FALSE(line.Valid);
  EXPECT_FALSE(circle.Valid);

  // The top line is still the previous choice: below the circles it stays (2 farther than the nearest).
  ASSERT_TRUE(tracker.Update(c1, c2, {5, -3}, gmCommonTangent, circle, line));
  EXPECT_EQ(line.BranchIndex, topBranch);

  // After Reset the nearest line wins again.
  tracker.Reset();
  ASSERT_TRUE(tracker.Update(c1, c2, {5, -3}, gmCommonTangent, circle, line));
  EXPECT_NE(line.BranchIndex, topBranch);
}

TEST(TangentTracker, UnknownModeFails)
{
  TGeomTangentTracker tracker;
  TGeomTangentCircleSolution circle;
  circle.Valid = true;
  TGeomCommonTangentSolution line;
  line.Valid = true;
  // A mode value that is neither of the two used above must fail and clear both outputs, which
  // were marked valid beforehand to make that visible.
  EXPECT_FALSE(tracker.Update(TGeomCircle::Create({0, 0}, 1), TGeomCircle::Create({10, 0}, 1), {5, 5},
                              static_cast<TTangentMode>(7), circle, line));
  EXPECT_FALSE(circle.Valid);
  EXPECT_FALSE(line.Valid);
}
