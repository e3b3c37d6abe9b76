// The drawing tools' previews: the arc of radius 10 with the pointer 30 mm away shows two half
// circles on a 20 mm chord, with a second point only the arc whose centre lies farther from the
// pointer; the rectangle's width and height labels; the circle's labels 6 and 8.
#include "tools/ToolPreviewGeometry.h"

#include "geometry/GeometryHelpers.h"
#include "support/PointExpectations.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(ArcPreview, RadiusTenAndThePointerThirtyAwayGivesTwoHalfCircles)
{
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::Radius;
  o.arcRadius = 10;
  const RadiusArcPreview p = PreviewRadiusArc({{0, 0}}, {30, 0}, o);
  ASSERT_TRUE(p.ok);
  EXPECT_NEAR(PointDistance(p.S, p.E), 20.0f, 0.01f) << "the chord is cut to the diameter";
  ASSERT_EQ(p.arcs.size(), 2u);
  for (const PreviewArc& arc : p.arcs) {
    EXPECT_NEAR(std::fabs(arc.sweep), 180.0f, 0.1f);
    EXPECT_FLOAT_EQ(arc.radius, 10.0f);
  }
  EXPECT_NEAR(p.arcs[0].sweep, -p.arcs[1].sweep, 1e-3f) << "one above, one below";
}

TEST(ArcPreview, WithTwoPointsOnlyTheArcAwayFromThePointerShows)
{
  DrawingToolOptions o;
  o.arcRadius = 10;
  const RadiusArcPreview p = PreviewRadiusArc({{0, 0}, {12, 0}}, {6, 20}, o);
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.arcs.size(), 1u);
  EXPECT_LT(p.arcs[0].centre.y, 0.0f) << "the centre on the far side: the arc bulges towards the pointer";
}

TEST(ArcPreview, HalfMoonRatioSetsTheRadius)
{
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::HalfMoon;
  o.halfMoonRatio = 50;
  const RadiusArcPreview p = PreviewRadiusArc({{0, 0}}, {10, 0}, o);
  EXPECT_FLOAT_EQ(p.radius, 10.0f);
}

TEST(SizeLabels, RectangleAndCircle)
{
  const TLengthFormatSettings mm = makeLengthFormatSettings(TUnitMode::umMM);
  const auto rect = RectangleLabels({0, 0}, {30, 20}, {300, 200}, {0, 0}, mm);
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_EQ(rect[0].text, "30.00 mm");
  EXPECT_TRUE(rect[0].centred);
  expectNear(rect[0].at, {150, 200});
  EXPECT_EQ(rect[2].text, "20.00 mm");
  EXPECT_FALSE(rect[2].centred);
  expectNear(rect[3].at, {0, 100});

  const auto circle = CircleLabels({0, 0}, {3, 4}, {100, 100}, mm, "Width=", "Height=");
  ASSERT_EQ(circle.size(), 2u);
  EXPECT_EQ(circle[0].text, "Width=6.00 mm");
  expectNear(circle[0].at, {100, 70});
  EXPECT_EQ(circle[1].text, "Height=8.00 mm");
}
