// Arc length of a cubic Bézier and the point at a given length: a straight curve measures its
// chord, a quarter circle its quarter circumference, and targets outside the curve clamp to its
// ends while the total is always reported.
#include "geometry/BezierArcLength.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

const CubicBezierCurve Straight{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
// Quarter circle of radius 10 about the origin, from (10, 0) to (0, 10).
constexpr float QuarterHandle = 10.0f * 0.5522847498f;
const CubicBezierCurve Quarter{{10, 0}, {10, QuarterHandle}, {QuarterHandle, 10}, {0, 10}};

} // namespace

TEST(BezierArcLength, StraightCurveMeasuresItsChord)
{
  EXPECT_NEAR(BezierArcLength(Straight), 3.0, 1e-12);
  const CubicBezierCurve slanted{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  EXPECT_NEAR(BezierArcLength(slanted), 3.0 * std::sqrt(2.0), 1e-6);
  // Uneven handles on a straight line still measure the chord.
  const CubicBezierCurve uneven{{0, 0}, {0.2f, 0}, {2.9f, 0}, {3, 0}};
  EXPECT_NEAR(BezierArcLength(uneven), 3.0, 1e-6);
}

TEST(BezierArcLength, QuarterCircleAndReversedLimits)
{
  EXPECT_NEAR(BezierArcLength(Quarter), 10.0 * std::numbers::pi / 2, 5e-3);
  const double forward = BezierArcLengthBetween(Quarter, 0.25, 0.75);
  EXPECT_GT(forward, 0.0);
  EXPECT_DOUBLE_EQ(BezierArcLengthBetween(Quarter, 0.75, 0.25), -forward);
  EXPECT_EQ(BezierArcLengthBetween(Quarter, 0.5, 0.5), 0.0);
}

TEST(BezierArcLength, PointAtParameter)
{
  TPointF pt;
  CubicBezierPointAt(Straight, pt, 0.5);
  EXPECT_EQ(pt, TPointF(1.5f, 0));
  CubicBezierPointAt(Quarter, pt, 0.0);
  EXPECT_EQ(pt, Quarter.P0);
  CubicBezierPointAt(Quarter, pt, 1.0);
  EXPECT_EQ(pt, Quarter.P3);
}

TEST(BezierPointAtLength, TargetsOutsideTheCurveGiveItsEnds)
{
  const struct {
    double target;
    TPointF expected;
  } cases[] = {{0.0, {0, 0}}, {-1.0, {0, 0}}, {3.0, {3, 0}}, {3.5, {3, 0}}};
  for (const auto& c : cases) {
    double total = -1;
    TPointF pt{99, 99};
    BezierPointAtLength(Straight, total, pt, c.target);
    EXPECT_NEAR(total, 3.0, 1e-12) << c.target;
    EXPECT_EQ(pt, c.expected) << c.target;
  }
}

TEST(BezierPointAtLength, QuarterLengthsOfAStraightCurve)
{
  const float expected[] = {0.75f, 1.5f, 2.25f};
  for (int i = 0; i < 3; ++i) {
    double total = 0;
    TPointF pt;
    BezierPointAtLength(Straight, total, pt, 0.25 * (i + 1) * BezierArcLength(Straight));
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(pt.x, expected[i]);
    EXPECT_EQ(pt.y, 0.0f);
  }
}

TEST(BezierPointAtLength, HalfOfAQuarterCircleLiesAt45Degrees)
{
  double total = 0;
  TPointF pt;
  BezierPointAtLength(Quarter, total, pt, BezierArcLength(Quarter) / 2);
  const float r = 10.0f / std::sqrt(2.0f);
  EXPECT_NEAR(pt.x, r, 1e-4);
  EXPECT_NEAR(pt.y, r, 1e-4);
}

TEST(BezierPointAtLength, DegenerateCurveStaysOnItsStart)
{
  const CubicBezierCurve dot{{2, 3}, {2, 3}, {2, 3}, {2, 3}};
  double total = -1;
  TPointF pt;
  BezierPointAtLength(dot, total, pt, 1.0);
  EXPECT_EQ(total, 0.0);
  EXPECT_EQ(pt, TPointF(2, 3));
}
