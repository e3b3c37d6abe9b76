// The measuring ruler: ticks to 150 mm below 150 and to 160 at 150, 36/18/9 pixels at every zoom
// on the ruler's negative-y side, none for a zero or non-finite step; Shift locks the end to an
// axis through the start (vertical on a tie), else the sticky point wins; the route along
// connected shapes with its length, and one network kept while the drawing does not change.
#include "canvas/MeasureRuler.h"

#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "geometry/PathConnection.h"
#include "geometry/ShapeList.h"
#include "support/PointExpectations.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace skivora;
using namespace skivora::test;

TEST(MeasureRuler, TicksReachAtLeast150AndTheNextTenBeyondTheEnd)
{
  struct Case {
    float length;
    float reach;
  };
  for (const Case& c : {Case{40, 150}, Case{149.9f, 150}, Case{150, 160}, Case{203, 210}}) {
    SCOPED_TRACE(c.length);
    const RulerLayout r = LayOutMeasureRuler({0, 0}, {c.length, 0}, {1.0f, 10, 5, 10.0f});
    EXPECT_FLOAT_EQ(r.reach, c.reach);
    ASSERT_FALSE(r.ticks.empty());
    EXPECT_NEAR(r.ticks.back().first.x, c.reach, 1e-3f);
    EXPECT_EQ(r.ticks.size(), size_t(c.reach) + 1);
  }
}

TEST(MeasureRuler, TickLengthsArePixelsAtEveryZoomOnTheNegativeSide)
{
  for (float scale : {2.0f, 10.0f, 40.0f}) {
    SCOPED_TRACE(scale);
    const RulerLayout r = LayOutMeasureRuler({0, 0}, {30, 0}, {1.0f, 10, 5, scale});
    const auto pixels = [&](size_t i) { return (r.ticks[i].first.y - r.ticks[i].second.y) * scale; };
    EXPECT_NEAR(pixels(0), 36, 1e-3f);
    EXPECT_NEAR(pixels(5), 18, 1e-3f);
    EXPECT_NEAR(pixels(3), 9, 1e-3f);
    EXPECT_NEAR(pixels(10), 36, 1e-3f);
  }
  // Turned with the ruler: pointing down the screen, the ticks stand on its +x side.
  const RulerLayout down = LayOutMeasureRuler({0, 0}, {0, 30}, {1.0f, 10, 5, 10.0f});
  EXPECT_FLOAT_EQ(down.angle, 90.0f);
  expectNear(down.ticks[2].first, {0, 2});
  expectNear(down.ticks[2].second, {0.9f, 2});
  EXPECT_FLOAT_EQ(LayOutMeasureRuler({0, 0}, {0, -30}, {}).angle, 270.0f);
}

TEST(MeasureRuler, NoTicksForAZeroOrNonFiniteStep)
{
  for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const RulerLayout r = LayOutMeasureRuler({0, 0}, {30, 40}, {step, 10, 5, 10.0f});
    EXPECT_TRUE(r.ticks.empty());
    EXPECT_FLOAT_EQ(r.length, 50.0f);
  }
}

TEST(MeasureRuler, ShiftLocksToAnAxisVerticalOnATie)
{
  const TPointF start{10, 10};
  expectNear(RulerEndPoint(start, {30, 14}, std::nullopt, true), {30, 10});
  expectNear(RulerEndPoint(start, {12, 40}, std::nullopt, true), {10, 40});
  expectNear(RulerEndPoint(start, {20, 20}, std::nullopt, true), {10, 20}); // a tie is vertical
  expectNear(RulerEndPoint(start, {20, 20}, TPointF{5, 5}, false), {5, 5}); // the sticky point
  expectNear(RulerEndPoint(start, {20, 21}, std::nullopt, false), {20, 21});
}

TEST(MeasureRuler, TheRouteRunsAlongConnectedShapesAndItsNetworkIsKept)
{
  EditorState state;
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  TIntersections& isecs = state.document.FIntersections;
  auto add = [&](std::unique_ptr<TSK_Path> s) {
    s->updateId(doc.getNextID());
    TSK_Path* p = s.get();
    doc.add(std::move(s), 0);
    UpdateIntersectionsOf(doc, isecs, p);
    return p;
  };
  add(makeLine({0, 0}, {10, 0}));
  add(makeLine({10, 0}, {10, 10}));

  RulerRoute route;
  const TRouteVertex* end = route.connect(doc, isecs, {0, 0}, {10, 10});
  ASSERT_NE(end, nullptr);
  EXPECT_NEAR(end->MinDist(), 20.0f, 1e-3f);
  EXPECT_EQ(route.connect(doc, isecs, {0, 0}, {5, 7}), nullptr) << "a point off the shapes is not reached";
  ASSERT_NE(route.connect(doc, isecs, {0, 0}, {10, 0}), nullptr);
  EXPECT_EQ(route.builds(), 1) << "the same drawing keeps its network";

  add(makeLine({10, 10}, {0, 10}));
  const TRouteVertex* further = route.connect(doc, isecs, {0, 0}, {0, 10});
  ASSERT_NE(further, nullptr);
  EXPECT_NEAR(further->MinDist(), 30.0f, 1e-3f);
  EXPECT_EQ(route.builds(), 2) << "a new shape makes the network again";

  doc[1]->drawLinePath({10, 0}, {10, 20});
  route.connect(doc, isecs, {0, 0}, {10, 0});
  EXPECT_EQ(route.builds(), 3) << "a moved end too";
}
