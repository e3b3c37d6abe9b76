// The analytic finder: one record per crossing, the crossing flag (true for an angled pass,
// false for tangents and for points that end both shapes), the circle slack, arc sweeps,
// first-shape order by kind, and kinds that never intersect.
#include "geometry/SKIntersections.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora::test;

namespace {
TIntersectionList find(TSK_Path& a, TSK_Path& b)
{
  return GetPathIntersections(&a, &b);
}
} // namespace

TEST(ShapeIntersections, LinePairs)
{
  auto x1 = makeLine({0, 0}, {10, 10}, 1);
  auto x2 = makeLine({0, 10}, {10, 0}, 2);
  auto r = find(*x1, *x2);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);
  EXPECT_NEAR(r[0]->FPoint.x, 5, 1e-5);
  EXPECT_EQ(r[0]->FPathID1, 1);
  EXPECT_EQ(r[0]->FPathID2, 2);

  auto corner = makeLine({10, 10}, {20, 0}, 3);
  r = find(*x1, *corner);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing) << "an end of both shapes";

  auto stem = makeLine({5, 5}, {5, 20}, 4); // T: ends on the middle of x1
  r = find(*x1, *stem);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);

  auto overlapA = makeLine({0, 0}, {10, 0}, 5);
  auto overlapB = makeLine({5, 0}, {15, 0}, 6);
  EXPECT_TRUE(find(*overlapA, *overlapB).empty()) << "collinear overlap without shared ends";
  auto sharedEnd = makeLine({10, 0}, {20, 0}, 7);
  r = find(*overlapA, *sharedEnd);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);
}

TEST(ShapeIntersections, CirclesAndTangents)
{
  auto tangentLine = makeLine({-10, 5}, {10, 5}, 1);
  auto circle = makeCircle({0, 0}, 5, 2);
  auto r = find(*tangentLine, *circle);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);

  auto c1 = makeCircle({0, 0}, 3, 3);
  auto c2 = makeCircle({7, 0}, 4, 4); // touching from outside
  r = find(*c1, *c2);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);

  auto u1 = makeCircle({0, 0}, 1, 5);
  auto u2 = makeCircle({2.004f, 0}, 1, 6);
  EXPECT_EQ(find(*u1, *u2).size(), 1u) << "half-chord -0.004004 counts as a touch";
  auto big1 = makeCircle({0, 0}, 10, 7);
  auto big2 = makeCircle({20.004f, 0}, 10, 8);
  EXPECT_TRUE(find(*big1, *big2).empty()) << "-0.040004 is beyond the slack";

  auto inner = makeCircle({0, 0}, 2, 9);
  EXPECT_TRUE(find(*big1, *inner).empty()) << "concentric";

  auto crossing = makeCircle({3, 0}, 2, 10);
  auto c0 = makeCircle({0, 0}, 2, 11);
  r = find(*c0, *crossing);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0]->FIsCrossing);
}

TEST(ShapeIntersections, EllipseIsTheCircleOfHalfItsWidth)
{
  auto flat = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  flat->drawEllipsePath({0, 0}, 10, 4);
  auto vertical = makeLine({0, -10}, {0, 10}, 2);
  auto r = find(*flat, *vertical);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(std::fabs(r[0]->FPoint.y), 5, 1e-4);
  EXPECT_EQ(r[0]->FPath1, vertical.get()) << "the LINE comes first whatever the argument order";
  auto again = find(*vertical, *flat);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0]->FPath1, vertical.get());
  EXPECT_EQ(again[0]->FPoint, r[0]->FPoint);
}

TEST(ShapeIntersections, ArcsKeepOnlyPointsInTheirSweep)
{
  auto quarter = makeArc({0, 0}, 10, 0, 90, 1); // from (10,0) to (0,10)
  auto horizontal = makeLine({-20, 5}, {20, 5}, 2);
  auto r = find(*quarter, *horizontal);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_GT(r[0]->FPoint.x, 0);
  EXPECT_EQ(r[0]->FPath1, horizontal.get());

  auto full = makeArc({0, 0}, 10, 0, 360, 3);
  EXPECT_EQ(find(*full, *horizontal).size(), 2u);

  EXPECT_TRUE(IsPointOnArc({0.0f, 10.001f}, quarter.get())) << "0.001 outside r=10 is within 0.05";
  EXPECT_FALSE(IsPointOnArc({-10, 0}, quarter.get()));
  auto negative = makeArc({0, 0}, 10, 0, -90, 4); // towards -y
  EXPECT_TRUE(IsPointOnArc({0, -10}, negative.get()));
  EXPECT_FALSE(IsPointOnArc({0, 10}, negative.get()));
}

TEST(ShapeIntersections, BezierPiecesMergeIntoOneRecord)
{
  auto curve = makeBezier({0, 0}, {3, 10}, {7, 10}, {10, 0}, 1);
  auto line = makeLine({5, -5}, {5, 20}, 2);
  auto r = find(*curve, *line);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);
  EXPECT_EQ(r[0]->FPath1, curve.get());
  EXPECT_NEAR(r[0]->FPoint.y, 7.5, 0.05);

  auto other = makeBezier({0, 10}, {3, 0}, {7, 0}, {10, 10}, 3);
  EXPECT_EQ(find(*curve, *other).size(), 2u);
}

TEST(ShapeIntersections, KindsWithoutIntersections)
{
  auto line = makeLine({-10, 0}, {10, 0}, 1);
  auto dot = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 2);
  dot->drawDotPath({0, 0}, 2);
  EXPECT_TRUE(find(*line, *dot).empty());
  auto curve = makeBezier({-5, -5}, {0, 5}, {0, 5}, {5, -5}, 3);
  EXPECT_TRUE(find(*curve, *dot).empty());
  EXPECT_TRUE(GetPathIntersections(nullptr, line.get()).empty());

  // Boxes 0.05 apart are still paired (margin 0.1); the segment slack then reaches the line.
  auto a = makeLine({0, 0}, {10, 0}, 4);
  auto b = makeLine({10.05f, -5}, {10.05f, 5}, 5);
  auto r = find(*a, *b);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0]->FPoint.x, 10.05f, 1e-5);
}
