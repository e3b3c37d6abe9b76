// The drawing tools' previews: the arc of radius 10 with the pointer 30 mm away shows two half
// circles on a 20 mm chord, with a second point only the arc whose centre lies farther from the
// pointer, exactly the arc the third click there makes (chords of 2r, more and less), and a
// radius or half-moon ratio of 0 shows none; the arc through three points passes
// the third (the farther point becomes the end, a half circle keeps its side, collinear points
// give none); the line tool's relative-angle indicator is an arc of 3 mm from the base line to
// the new line; the rectangle's width and height labels; the circle's labels 6 and 8.
#include "tools/ToolPreviewGeometry.h"

#include "ToolTestSupport.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "support/PointExpectations.h"
#include "tools/DrawingTools.h"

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

// Regression: on a chord of exactly 2r, or a longer one brought to 2r, the preview showed the
// half circle on the far side of the pointer while the click made the one on its side. With two
// points picked the preview is exactly the arc the third click at the pointer makes, bulging
// towards it.
TEST(ArcPreview, WithTwoPointsThePreviewIsTheArcTheThirdClickMakes)
{
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::Radius;
  o.arcRadius = 10;
  const TPointF S{10, 20};
  struct Case {
    const char* chord;
    TPointF E;
  };
  const Case chords[] = {{"2r", {30, 20}}, {"more than 2r", {40, 20}}, {"16 mm", {26, 20}}};
  for (const Case& c : chords)
    for (const float side : {-1.0f, 1.0f}) {
      const TPointF pointer{20, 20 + 10 * side};
      SCOPED_TRACE(std::string("chord ") + c.chord + (side < 0 ? ", pointer above" : ", pointer below"));
      const RadiusArcPreview preview = PreviewRadiusArc({S, c.E}, pointer, o);
      ASSERT_TRUE(preview.ok);
      ASSERT_EQ(preview.arcs.size(), 1u);
      const PreviewArc& shown = preview.arcs[0];

      TestEditor e;
      AddArcPoint(e.ctx, S, {}, o);
      AddArcPoint(e.ctx, c.E, {}, o);
      const CreatedShapes made = AddArcPoint(e.ctx, pointer, {}, o);
      ASSERT_EQ(made.shapes.size(), 1u);
      const TSK_Path& arc = *made.shapes[0];
      expectNear(shown.centre, arc.FCenter, 1e-4f);
      EXPECT_FLOAT_EQ(shown.radius, arc.FWidth);
      expectNear(shown.start, arc.FStartPt, 1e-4f);
      expectNear(shown.end, arc.FEndPt, 1e-4f);
      EXPECT_FLOAT_EQ(shown.sweep, arc.FSweepAngle);
      const TPointF middle = RotatePointAround(shown.start, shown.centre, shown.sweep / 2);
      EXPECT_GT((middle.y - 20) * side, 0.0f) << "the arc bulges towards the pointer";
    }
}

TEST(ArcPreview, HalfMoonRatioSetsTheRadius)
{
  DrawingToolOptions o;
  o.arcMode = ArcToolMode::HalfMoon;
  o.halfMoonRatio = 50;
  const RadiusArcPreview p = PreviewRadiusArc({{0, 0}}, {10, 0}, o);
  EXPECT_FLOAT_EQ(p.radius, 10.0f);
}

// Regression: a ratio of 0 previewed arcs of infinite radius labelled "R = INF mm".
TEST(ArcPreview, RatioOrRadiusOfZeroPreviewsNothing)
{
  DrawingToolOptions ratio;
  ratio.arcMode = ArcToolMode::HalfMoon;
  ratio.halfMoonRatio = 0;
  DrawingToolOptions radius;
  radius.arcMode = ArcToolMode::Radius;
  radius.arcRadius = 0;
  for (const DrawingToolOptions& o : {ratio, radius})
    for (const std::vector<TPointF>& picked : {std::vector<TPointF>{{0, 0}}, std::vector<TPointF>{{0, 0}, {10, 0}}}) {
      SCOPED_TRACE(std::to_string(picked.size()) + (o.arcMode == ArcToolMode::HalfMoon ? " ratio 0" : " radius 0"));
      const RadiusArcPreview p = PreviewRadiusArc(picked, {10, 5}, o);
      EXPECT_FALSE(p.ok);
      EXPECT_TRUE(p.arcs.empty());
    }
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

namespace {

// The point halfway along an arc (sweeps turn from +x towards +y, y pointing down).
TPointF arcMiddle(const PreviewArc& a)
{
  const double from = std::atan2(a.start.y - a.centre.y, a.start.x - a.centre.x);
  const double at = from + a.sweep * M_PI / 360.0;
  return {float(a.centre.x + a.radius * std::cos(at)), float(a.centre.y + a.radius * std::sin(at))};
}

} // namespace

TEST(ThreePointArcPreview, PassesTheThirdPointAndEndsAtTheFarthest)
{
  struct Case {
    const char* name;
    TPointF S, E, T;
    TPointF end;    // after the exchange
    TPointF middle; // the arc passes here
    float radius;
  };
  const Case cases[] = {
      {"short way", {0, 0}, {20, 0}, {10, -5}, {20, 0}, {10, -5}, 12.5f},
      {"long way", {0, 0}, {20, 0}, {10, 17}, {20, 0}, {10, 17}, std::hypot(10.0f, 189.0f / 34.0f)},
      {"third point farther", {0, 0}, {10, -5}, {20, 0}, {20, 0}, {10, -5}, 12.5f},
      // Regression: a half circle through a third point below the chord was drawn above it.
      {"half circle below", {0, 0}, {20, 0}, {10, 10}, {20, 0}, {10, 10}, 10.0f},
      {"half circle above", {0, 0}, {20, 0}, {10, -10}, {20, 0}, {10, -10}, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ThreePointArc> a = ArcThroughThreePoints(c.S, c.E, c.T);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->arc.radius, c.radius, 1e-3f);
    EXPECT_NEAR(a->arc.end.x, c.end.x, 1e-4f);
    EXPECT_NEAR(a->arc.end.y, c.end.y, 1e-4f);
    // Each third point lies on the perpendicular bisector of S and the end: the arc's middle.
    const TPointF m = arcMiddle(a->arc);
    EXPECT_NEAR(m.x, c.middle.x, 0.01f);
    EXPECT_NEAR(m.y, c.middle.y, 0.01f);
  }
  EXPECT_FALSE(ArcThroughThreePoints({0, 0}, {10, 0}, {20, 0})) << "collinear points";
}

TEST(RelativeAngleIndicator, ArcOfThreeMillimetresFromTheBaseLineToTheNewLine)
{
  RelativeLineDirection d;
  d.relative = true;
  d.baseDirection = {1, 0};
  d.direction = RotateDirection({1, 0}, 30.0f);
  d.angle = 30.0f;
  const std::optional<PreviewArc> a = RelativeAngleIndicator({5, 5}, d);
  ASSERT_TRUE(a);
  EXPECT_FLOAT_EQ(a->radius, 3.0f);
  EXPECT_NEAR(a->start.x, 8.0f, 1e-5f);
  EXPECT_NEAR(a->start.y, 5.0f, 1e-5f);
  EXPECT_NEAR(PointDistance(a->end, {5, 5}), 3.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(a->sweep), 30.0f, 1e-3f) << "the short way";
  const TPointF m = arcMiddle(*a);
  EXPECT_NEAR(PointDistance(m, {5, 5}), 3.0f, 1e-4f);
  EXPECT_NEAR(std::atan2(m.y - 5.0, m.x - 5.0) * 180.0 / M_PI, d.direction.y > 0 ? 15.0 : -15.0, 0.01);

  d.relative = false;
  EXPECT_FALSE(RelativeAngleIndicator({5, 5}, d)) << "no indicator outside the relative mode";
}
