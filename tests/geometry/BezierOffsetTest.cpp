// Offset of a cubic Bézier as one cubic: a zero distance gives the curve back, a straight curve
// moves sideways (positive to the left of travel, y down), the end tangents keep their
// directions, and a vanishing end derivative leaves that end unmoved.
#include "geometry/BezierOffset.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

void expectNear(const TPointF& a, const TPointF& b, float tol, const char* what)
{
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

void expectCurveNear(const CubicBezierCurve& a, const CubicBezierCurve& b, float tol)
{
  expectNear(a.P0, b.P0, tol, "P0");
  expectNear(a.P1, b.P1, tol, "P1");
  expectNear(a.P2, b.P2, tol, "P2");
  expectNear(a.P3, b.P3, tol, "P3");
}

// Cross product of two directions and whether they point the same way.
void expectSameDirection(const TPointF& v, const TPointF& w)
{
  const double cross = double(v.x) * w.y - double(v.y) * w.x;
  const double dot = double(v.x) * w.x + double(v.y) * w.y;
  EXPECT_NEAR(cross / (v.length() * w.length()), 0.0, 1e-5);
  EXPECT_GT(dot, 0.0);
}

const CubicBezierCurve Straight{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
const CubicBezierCurve Curved{{0, 0}, {5, 12}, {20, -6}, {30, 4}};

} // namespace

TEST(BezierOffset, ZeroDistanceGivesTheCurveBack)
{
  expectCurveNear(OffsetBezier(Straight, 0), Straight, 1e-4f);
  expectCurveNear(OffsetBezier(Curved, 0), Curved, 1e-3f);
}

TEST(BezierOffset, StraightCurveMovesSideways)
{
  expectCurveNear(OffsetBezier(Straight, 2), {{0, -2}, {10, -2}, {20, -2}, {30, -2}}, 1e-4f);
  expectCurveNear(OffsetBezier(Straight, -2), {{0, 2}, {10, 2}, {20, 2}, {30, 2}}, 1e-4f);
}

TEST(BezierOffset, EndTangentsKeepTheirDirections)
{
  for (float d : {3.0f, -3.0f, 0.5f}) {
    SCOPED_TRACE(d);
    const CubicBezierCurve r = OffsetBezier(Curved, d);
    expectSameDirection(r.P1 - r.P0, Curved.P1 - Curved.P0);
    expectSameDirection(r.P3 - r.P2, Curved.P3 - Curved.P2);
  }
}

TEST(BezierOffset, EndsLieAtTheDistanceOnEitherSide)
{
  const CubicBezierCurve left = OffsetBezier(Curved, 3);
  const CubicBezierCurve right = OffsetBezier(Curved, -3);
  EXPECT_NEAR((left.P0 - Curved.P0).length(), 3.0, 1e-5);
  EXPECT_NEAR((right.P3 - Curved.P3).length(), 3.0, 1e-5);
  // The two sides mirror each other about the curve's ends.
  expectNear((left.P0 + right.P0) / 2, Curved.P0, 1e-5f, "start");
  expectNear((left.P3 + right.P3) / 2, Curved.P3, 1e-5f, "end");
  // A point near the middle keeps the distance too (within the approximation).
  const TPointF mid = BezierOffsetPoint(Curved, 0.5f, 3);
  EXPECT_NEAR((mid - BezierPoint(Curved, 0.5f)).length(), 3.0, 1e-5);
}

TEST(BezierOffset, VanishingEndDerivativeLeavesThatEndInPlace)
{
  const CubicBezierCurve startCusp{{0, 0}, {0, 0}, {20, 10}, {30, 0}};
  const CubicBezierCurve r = OffsetBezier(startCusp, 2);
  EXPECT_EQ(r.P0, TPointF(0, 0));
  EXPECT_NEAR((r.P3 - startCusp.P3).length(), 2.0, 1e-5);
  // C1 keeps its interpolated position: no start direction to turn it onto.
  const TPointF qa = BezierOffsetPoint(startCusp, 1.0f / 3.0f, 2);
  const TPointF qb = BezierOffsetPoint(startCusp, 2.0f / 3.0f, 2);
  const TPointF q3 = BezierOffsetPoint(startCusp, 1.0f, 2);
  const TPointF c1 = (r.P0 * -5.0f + qa * 18.0f - qb * 9.0f + q3 * 2.0f) / 6.0f;
  expectNear(r.P1, c1, 1e-5f, "C1");

  const CubicBezierCurve endCusp{{0, 0}, {10, 10}, {30, 0}, {30, 0}};
  EXPECT_EQ(OffsetBezier(endCusp, 2).P3, TPointF(30, 0));
}
