// The outline finder: end contacts first and non-crossing, computed crossings merged within
// 0.1, extended lines, dimension lines and independent layers; and the crossing of two lines.
#include "geometry/OutlineIntersections.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora::test;

TEST(LinesCrossPoint, AxisCasesAndParallels)
{
  TPointF pt;
  EXPECT_FALSE(CalcLinesCrossPoint({0, 0}, {10, 0}, {0, 5}, {10, 5}, pt)) << "two horizontal";
  EXPECT_FALSE(CalcLinesCrossPoint({0, 0}, {0, 10}, {5, 0}, {5, 10}, pt)) << "two vertical";
  ASSERT_TRUE(CalcLinesCrossPoint({5, 0}, {5, 10}, {0, 4}, {10, 4}, pt));
  EXPECT_EQ(pt, TPointF(5, 4));
  ASSERT_TRUE(CalcLinesCrossPoint({0, 0}, {10, 10}, {0, 10}, {10, 0}, pt));
  EXPECT_EQ(pt, TPointF(5, 5));
  EXPECT_FALSE(CalcLinesCrossPoint({0, 0}, {10, 10}, {0, 1}, {10, 11}, pt)) << "parallel slopes";
}

TEST(LinesCrossPoint, EqualNearlyLevelSlopesAreNoCrossing)
{
  // Rise above 0.001 (so not horizontal) but slope below 0.001: equal slopes used to divide by 0.
  TPointF pt{-1, -1};
  EXPECT_FALSE(CalcLinesCrossPoint({0, 0}, {1000, 0.5f}, {0, 3}, {1000, 3.5f}, pt));
  EXPECT_EQ(pt, TPointF(-1, -1));
}

TEST(OutlineIntersections, LinesCrossTouchAndMeet)
{
  auto a = makeLine({0, 0}, {10, 10}, 1);
  auto b = makeLine({0, 10}, {10, 0}, 2);
  auto r = a->calcIntersectionsWith(b.get(), nullptr, false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing);
  EXPECT_EQ(r[0]->FPath1, a.get());
  EXPECT_EQ(r[0]->FPathID2, 2);

  auto corner = makeLine({10, 10}, {20, 0}, 3);
  r = a->calcIntersectionsWith(corner.get(), nullptr, false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);
  EXPECT_EQ(r[0]->FPoint, TPointF(10, 10));

  auto stem = makeLine({5, 5}, {5, 20}, 4);
  r = a->calcIntersectionsWith(stem.get(), nullptr, false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0]->FIsCrossing) << "an end on the middle of the other shape crosses";
}

TEST(OutlineIntersections, BoxesApartAndExtendedLines)
{
  auto a = makeLine({0, 0}, {10, 0}, 1);
  auto b = makeLine({20, -5}, {20, 5}, 2);
  EXPECT_TRUE(a->calcIntersectionsWith(b.get(), nullptr, false).empty());
  auto r = a->calcIntersectionsWith(b.get(), nullptr, true);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]->FPoint, TPointF(20, 0));

  auto c = makeLine({10.05f, 0.06f}, {15, 5}, 3); // boxes 0.05 apart, ends 0.078 apart
  r = a->calcIntersectionsWith(c.get(), nullptr, false);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[0]->FIsCrossing);
  EXPECT_EQ(r[0]->FPoint, TPointF(10, 0)) << "recorded at the first shape's end";
}

TEST(OutlineIntersections, KindsDimensionLinesAndIndependentLayers)
{
  auto a = makeLine({0, 0}, {10, 10}, 1);
  auto b = makeLine({0, 10}, {10, 0}, 2);
  auto dot = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 3);
  dot->FShapeType = TShapeKind::StitchHole;
  EXPECT_TRUE(a->calcIntersectionsWith(dot.get(), nullptr, false).empty());

  b->FIsDimensionLine = true;
  EXPECT_TRUE(a->calcIntersectionsWith(b.get(), nullptr, false).empty());
  auto touching = makeLine({10, 10}, {20, 10}, 4);
  touching->FIsDimensionLine = true;
  EXPECT_EQ(a->calcIntersectionsWith(touching.get(), nullptr, false).size(), 1u) << "end contact found first";
  b->FIsDimensionLine = false;

  TShapeList doc;
  doc.addLayer(1, "Top", true);
  doc.SetIsIndependentLayer(1, true);
  b->FLayerID = 1;
  EXPECT_TRUE(a->calcIntersectionsWith(b.get(), &doc, false).empty());
  EXPECT_EQ(a->calcIntersectionsWith(b.get(), nullptr, false).size(), 1u);
}

TEST(OutlineIntersections, LineThroughACircle)
{
  auto circle = makeCircle({0, 0}, 10, 1);
  auto line = makeLine({-20, 0.5f}, {20, 0.5f}, 2);
  auto r = circle->calcIntersectionsWith(line.get(), nullptr, false);
  ASSERT_EQ(r.size(), 2u);
  for (const auto& rec : r) {
    EXPECT_TRUE(rec->FIsCrossing);
    EXPECT_NEAR(std::fabs(rec->FPoint.x), 9.987f, 0.05f);
  }
}

TEST(OutlineIntersections, IdenticalBeziersGiveTheirEndsOnly)
{
  // Outlines that run together give the ends of the stretch, not one record per vertex.
  auto curve = makeBezier({0, 0}, {10, 30}, {30, 30}, {40, 0}, 1);
  auto twin = makeBezier({0, 0}, {10, 30}, {30, 30}, {40, 0}, 2);
  auto r = curve->calcIntersectionsWith(twin.get(), nullptr, false);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->FPoint, TPointF(0, 0));
  EXPECT_EQ(r[1]->FPoint, TPointF(40, 0));
  for (const auto& rec : r) EXPECT_FALSE(rec->FIsCrossing);

  // Two lines along one another, one the half of the other: where the shorter one ends.
  auto line = makeLine({0, 50}, {20, 50}, 3);
  auto half = makeLine({0, 50}, {10, 50}, 4);
  r = line->calcIntersectionsWith(half.get(), nullptr, false);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]->FPoint, TPointF(0, 50));
  EXPECT_EQ(r[1]->FPoint, TPointF(10, 50));
}

TEST(OutlineIntersections, LongOutlinesCostWhatTheirCrossingsCost)
{
  // Two 20 m Béziers of some 70,000 pieces each (the benchmark times these): the crossings of
  // the pieces, without comparing every piece with every other.
  auto a = makeBezier({0, 0}, {7000, 9000}, {13000, -9000}, {20000, 0}, 1);
  auto b = makeBezier({0, 100}, {7000, -9000}, {13000, 9000}, {20000, 100}, 2);
  const auto r = a->calcIntersectionsWith(b.get(), nullptr, false);
  ASSERT_EQ(r.size(), 2u);
  for (const auto& rec : r) EXPECT_TRUE(rec->FIsCrossing);
}

// Regression: two copies of one Bézier a hair apart gave a record at nearly every vertex (137
// for two copies 0.001 mm apart), the crossings of nearly parallel pieces' lines falling within
// the slack around the pieces. Outlines running close beside each other give their true
// crossings and their ends, nothing more.
TEST(OutlineIntersections, NearCopiesGiveTheirTrueCrossingsAndEnds)
{
  // An S of 100 mm; the copies are turned about its point at t = 0.4123, between two vertices of
  // its outline.
  const TPointF p0{0, 0}, c1{30, 60}, c2{70, -60}, p3{100, 0};
  const double t = 0.4123, u = 1 - t;
  const TPointF centre{float(3 * u * u * t * 30 + 3 * u * t * t * 70 + t * t * t * 100),
                       float(3 * u * u * t * 60 - 3 * u * t * t * 60)};
  struct Case {
    const char* what;
    TPointF shift; // the copy moved by this
    float turn;    // then turned by this (radians) about the centre
    bool endsMeet; // the copies' ends lie closer than 0.1 mm
    bool crossing; // the copies cross, at the centre
  };
  const Case cases[] = {
      // Moved across the curve's run: the copies never cross.
      {"0.001 mm up", {0, 0.001f}, 0, true, false},
      {"0.05 mm up", {0, 0.05f}, 0, true, false},
      // Turned by a thousandth of a radian (the ends move 0.04 and 0.06 mm) and by a hundredth.
      {"turned a milliradian", {0, 0}, 1e-3f, true, true},
      {"turned a hundredth of a radian", {0, 0}, 1e-2f, false, true},
  };
  const auto moved = [&centre](TPointF p, const Case& c) {
    p = p + c.shift;
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    return TPointF{centre.x + dx * std::cos(c.turn) - dy * std::sin(c.turn),
                   centre.y + dx * std::sin(c.turn) + dy * std::cos(c.turn)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto curve = makeBezier(p0, c1, c2, p3, 1);
    auto copy = makeBezier(moved(p0, c), moved(c1, c), moved(c2, c), moved(p3, c), 2);
    const auto r = curve->calcIntersectionsWith(copy.get(), nullptr, false);
    // The two end contacts first, then the crossing.
    const size_t ends = c.endsMeet ? 2 : 0;
    ASSERT_EQ(r.size(), ends + (c.crossing ? 1 : 0));
    if (c.endsMeet) {
      EXPECT_EQ(r[0]->FPoint, p0);
      EXPECT_EQ(r[1]->FPoint, p3);
      EXPECT_FALSE(r[0]->FIsCrossing);
      EXPECT_FALSE(r[1]->FIsCrossing);
    }
    if (c.crossing) {
      EXPECT_LT(PointDistance(r[ends]->FPoint, centre), 0.1f);
      EXPECT_TRUE(r[ends]->FIsCrossing);
    }
  }
}
