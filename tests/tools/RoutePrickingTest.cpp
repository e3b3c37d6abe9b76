// Route pricking on a straight 40 mm route: fixed pitch 3 lays holes every 3 mm, none on the
// clicked end, and estimates 3 + 1/13; automatic pitch ends within the stop gap with the last hole
// on the clicked end; 11 wanted holes start at pitch 4 and need one trial; a wanted count of 1
// places nothing; a walk past the length guard is reported once, not placed.
#include "tools/RoutePricking.h"

#include "PlacementTestSupport.h"
#include "geometry/GeometryHelpers.h"
#include "support/ShapeFactory.h"
#include "translations/LanguageTable.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::HoleDrawing;
using skivora::test::makeLine;
using skivora::test::Placement;

namespace {

// A drawing with one straight route along x and a click that runs over its whole length. The
// placement is built from the drawing, so d must stay declared before w. The click keeps a raw
// pointer to a line in d, so it is valid only as long as the drawing holds that line.
struct Route {
  HoleDrawing d;
  Placement w{d};
  RouteClick click;
  PitchSearchSettings settings;

  Route(float length, PitchMode mode, float pitch)
  {
    TSK_Path* line = d.add(makeLine({0, 0}, {length, 0}, 1));
    click.pieces = {line};
    click.start = {0, 0};
    click.end = {length, 0};
    click.toward = {length, 0};
    click.mode = mode;
    click.pitch = pitch;
    click.routeLength = length;
  }
};

TEST(RoutePricking, FixedPitchEstimatesTheBestPitch)
{
  // 40 / 3 gives 13 whole intervals, which end at 39 and leave 1 mm over. Spreading that rest over
  // the intervals gives the estimate 3 + 1/13, about 3.077. The holes themselves keep pitch 3: 13
  // intervals plus the starting hole make 14.
  Route r(40, PitchMode::Fixed, 3);
  const RoutePitchSearch s = SearchRoutePitch(r.w.ctx, r.click, r.settings);
  EXPECT_EQ(s.trials, 1);
  EXPECT_NEAR(s.firstEstimate, 3.0f + 1.0f / 13.0f, 1e-4);
  EXPECT_EQ(r.d.holes().size(), 0u); // the search is dry
  const RouteHoles made = PlaceRouteHoles(r.w.ctx, r.click, s, r.settings);
  EXPECT_EQ(made.made, 14);
  const std::vector<TSK_Path*> holes = r.d.holes();
  ASSERT_EQ(holes.size(), 14u);
  EXPECT_NEAR(holes.back()->FCenter.x, 39, 1e-3);
  // Each hole names the next by ID, in the order the holes were placed. The last one has no
  // successor and is not checked.
  for (size_t i = 0; i + 1 < holes.size(); ++i) EXPECT_EQ(holes[i]->FNextStitchID, holes[i + 1]->ID());
}

TEST(RoutePricking, AutomaticPitchEndsOnTheClickedPoint)
{
  Route r(40, PitchMode::Auto, 3);
  const RoutePitchSearch s = SearchRoutePitch(r.w.ctx, r.click, r.settings);
  EXPECT_LT(s.bestGap, r.settings.stopGap);
  // The same 13 intervals as with fixed pitch, now stretched to fill the route: 40 / 13, about
  // 3.077.
  EXPECT_NEAR(s.bestPitch, 40.0f / 13.0f, 0.01);
  const RouteHoles made = PlaceRouteHoles(r.w.ctx, r.click, s, r.settings);
  const std::vector<TSK_Path*> holes = r.d.holes();
  ASSERT_EQ(made.made, 14);
  // Compared exactly, although the searched pitch may be off by up to 0.01: the last hole takes
  // the clicked point itself, not the spot where the walk happened to stop.
  EXPECT_EQ(holes.back()->FCenter, (TPointF{40, 0}));
  EXPECT_NEAR(made.spacing, 40.0f / 13.0f, 1e-3);
}

TEST(RoutePricking, WantedHoleCountStartsAtTheRouteLengthOverTheIntervals)
{
  Route r(40, PitchMode::HoleCount, 3);
  // 11 holes enclose 10 intervals, so the first pitch tried is 40 / 10 = 4. It already gives the
  // wanted count, which ends the search. The pitch of 3 passed to the route has no effect on the
  // result.
  r.click.wantedHoles = 11;
  const RoutePitchSearch s = SearchRoutePitch(r.w.ctx, r.click, r.settings);
  EXPECT_EQ(s.trials, 1);
  EXPECT_EQ(s.bestCount, 11);
  EXPECT_NEAR(s.bestPitch, 4, 1e-4);

  // One hole has no interval to divide the length by. The search returns without a trial, and
  // placing from that result must make nothing.
  r.click.wantedHoles = 1;
  const RoutePitchSearch none = SearchRoutePitch(r.w.ctx, r.click, r.settings);
  EXPECT_EQ(none.trials, 0);
  EXPECT_EQ(PlaceRouteHoles(r.w.ctx, r.click, none, r.settings).made, 0);
}

TEST(RoutePricking, TooLongAWalkIsReportedAndNotPlaced)
{
  // Pitch 4 over 6000 mm would take 1500 intervals, which is past the length guard. An aborted
  // search reports a count of 0, and placing has to respect that result.
  Route r(6000, PitchMode::Fixed, 4);
  const RoutePitchSearch s = SearchRoutePitch(r.w.ctx, r.click, r.settings);
  EXPECT_TRUE(s.aborted);
  EXPECT_EQ(s.bestCount, 0);
  EXPECT_EQ(PlaceRouteHoles(r.w.ctx, r.click, s, r.settings).made, 0);
  EXPECT_TRUE(r.d.holes().empty());
}

} // namespace

namespace {

TEST(RoutePricking, StatusTexts)
{
  skivora::LanguageTable table;
  skivora::loadBuiltInTranslations(table);
  // The lambda holds the table by reference, so the table must be loaded before the first call and
  // outlive the last one.
  const skivora::Translate english = [&](std::string_view key) { return std::string(table.getTranslation("en", key)); };
  Route r(40, PitchMode::Fixed, 3);
  const RoutePitchSearch s = SearchRoutePitch(r.w.ctx, r.click, r.settings);
  // 3.0769 is shown with two decimals. The two spaces at the end belong to the text.
  EXPECT_EQ(PrickPitchText(english, "EstimatedBestPitch", s.firstEstimate, {}), "Estimated best pitch: 3.08 mm  ");
  EXPECT_EQ(PrickedHolesText(english, 14), "# of Pricked Holes:14  ");
  EXPECT_EQ(english("choosePrickingIronFirst"), "Please choose a pricking iron in the tree first");
}

} // namespace
