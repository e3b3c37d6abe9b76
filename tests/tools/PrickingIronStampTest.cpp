// The iron stamp: a 4-prong iron of pitch 4 stamps 0 .. 12 mm after the origin, then 16 .. 28,
// or 16 .. 24 with "Reduce 1 Blade"; a single prong stamps two holes, then one; Shift leaves out
// the first position; a blade count of 0 reaches nowhere and stamps nothing; an existing hole is
// not doubled; without an iron nothing is placed. The reach: hole counts and its crossings.
#include "tools/PrickingIronStamp.h"

#include "PlacementTestSupport.h"
#include "canvas/IntersectionUpkeep.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::HoleDrawing;
using skivora::test::makeLine;
using skivora::test::Placement;

namespace {

// A row along +x from the origin with an iron of `blades` prongs at pitch 4.
struct Row {
  HoleDrawing d;
  Placement w{d};
  ReachCircleIntersections reach;
  bool reduceOneBlade = false;

  explicit Row(int blades)
  {
    d.state.stitch.FSelectedNumOfBlades = blades;
    // The origin click.
    d.state.stitch.FStitchingCount = 1;
    d.state.stitch.FStitchRealOrigin = {0, 0};
    d.state.stitch.FStitchRealLastPos = {0, 0};
    updateReach();
  }
  void updateReach() { UpdatePrickingIronReach(d.state.stitch, reduceOneBlade, d.doc(), reach, 0); }
  // A stamp click towards +x; the x of every hole made.
  std::vector<float> stamp(bool shift = false)
  {
    const size_t before = d.holes().size();
    ++d.state.stitch.FStitchingCount;
    PlacePrickingIronStamp(w.ctx, 4.0f, {100, 0}, shift);
    updateReach();
    std::vector<float> xs;
    const std::vector<TSK_Path*> holes = d.holes();
    for (size_t i = before; i < holes.size(); ++i) xs.push_back(holes[i]->FCenter.x);
    return xs;
  }
};

void ExpectXs(const std::vector<float>& actual, const std::vector<float>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3) << i;
}

TEST(PrickingIronStamp, FourProngsThenAFullBlow)
{
  Row row(4);
  EXPECT_EQ(row.d.state.stitch.FNextHoleCnt, 3);
  ExpectXs(row.stamp(), {0, 4, 8, 12});
  EXPECT_EQ(row.d.state.stitch.FNextHoleCnt, 4);
  EXPECT_NEAR(row.d.state.stitch.FStitchNextPos.x, 16, 1e-3);
  ExpectXs(row.stamp(), {16, 20, 24, 28});
  EXPECT_NEAR(row.d.state.stitch.FStitchRealLastPos.x, 28, 1e-3);

  // The row is one thread.
  const std::vector<TSK_Path*> holes = row.d.holes();
  for (size_t i = 0; i + 1 < holes.size(); ++i) EXPECT_EQ(holes[i]->FNextStitchID, holes[i + 1]->ID());
}

TEST(PrickingIronStamp, ReduceOneBladeOverlapsByOneHole)
{
  Row row(4);
  row.reduceOneBlade = true;
  row.updateReach();
  ExpectXs(row.stamp(), {0, 4, 8, 12});
  EXPECT_EQ(row.d.state.stitch.FNextHoleCnt, 3);
  ExpectXs(row.stamp(), {16, 20, 24});
}

TEST(PrickingIronStamp, SingleProngPlacesTwoHolesThenOne)
{
  Row row(1);
  EXPECT_EQ(row.d.state.stitch.FNextHoleCnt, 1);
  ExpectXs(row.stamp(), {0, 4});
  ExpectXs(row.stamp(), {8});
}

TEST(PrickingIronStamp, ShiftSkipsTheFirstPosition)
{
  Row row(4);
  ExpectXs(row.stamp(true), {4, 8, 12});
  Row skipping(4);
  skipping.d.state.stitch.FSkipFirstStitch = true;
  ExpectXs(skipping.stamp(), {4, 8, 12});
}

TEST(PrickingIronStamp, NoBladesReachNowhereAndPlaceNothing)
{
  Row row(0);
  EXPECT_EQ(row.d.state.stitch.FNextHoleCnt, 0);
  EXPECT_TRUE(row.reach.list().empty());
  EXPECT_TRUE(row.stamp().empty());
}

TEST(PrickingIronStamp, ExistingHoleIsNotDoubled)
{
  Row row(4);
  row.d.add(skivora::test::makeHole({8, 0}, 50));
  ExpectXs(row.stamp(), {0, 4, 12});
}

TEST(PrickingIronStamp, WithoutAnIronNothingIsPlaced)
{
  Row row(4);
  row.d.state.stitch.FSelectedPrickingIron.reset();
  ++row.d.state.stitch.FStitchingCount;
  EXPECT_FALSE(PlacePrickingIronStamp(row.w.ctx, 4.0f, {100, 0}, false));
  EXPECT_TRUE(row.d.holes().empty());
}

TEST(PrickingIronStamp, PreviewShowsTheProngsTheClickWouldLay)
{
  Row row(4);
  const StampLayout first = LayOutStamp(row.d.state.stitch, {0, 50}, true, false);
  EXPECT_EQ(first.laid(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NEAR(first.positions[2].y, 8, 1e-3);
  EXPECT_NEAR(first.reachRadius, 12, 1e-4);
  row.stamp();
  const StampLayout next = LayOutStamp(row.d.state.stitch, {100, 0}, true, false);
  EXPECT_EQ(next.laid(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(PrickingIronReach, CrossesTheDrawingOnTheReachCircle)
{
  Row row(4);
  row.d.add(makeLine({-20, 5}, {20, 5}, 1));
  row.updateReach(); // radius 12 about the origin crosses y = 5 twice
  ASSERT_EQ(row.reach.list().Count(), 2);
  for (const auto& rec : row.reach.list()) EXPECT_NEAR(std::abs(rec->FPoint.x), std::sqrt(144.0f - 25.0f), 1e-3);
}

} // namespace

namespace {

TEST(PrickingIronClick, OriginThenStampAndNothingOffTheReach)
{
  HoleDrawing d;
  Placement w(d);
  ReachCircleIntersections reach;
  d.state.stitch.FSelectedNumOfBlades = 4;
  d.add(makeLine({0, 0}, {100, 0}, 1));
  EXPECT_EQ(PrickingIronClick(w.ctx, reach, {0, 0}, false, false, 4, false), IronClick::Origin);
  EXPECT_EQ(d.state.stitch.FNextHoleCnt, 3);
  ASSERT_EQ(reach.list().Count(), 1); // the reach circle of 12 mm crosses the line once
  EXPECT_NEAR(reach.list()[0]->FPoint.x, 12, 1e-3);
  EXPECT_EQ(PrickingIronClick(w.ctx, reach, {50, 50}, false, false, 4, false), IronClick::Nothing);
  EXPECT_EQ(PrickingIronClick(w.ctx, reach, {12, 0}, true, false, 4, false), IronClick::Stamped);
  ExpectXs({d.holes()[0]->FCenter.x, d.holes()[3]->FCenter.x}, {0, 12});
  EXPECT_EQ(d.state.stitch.FStitchingCount, 2);
}

TEST(PrickingIronClick, HoleAtTheOriginIsNotDoubledAndStartsTheThread)
{
  HoleDrawing d;
  Placement w(d);
  ReachCircleIntersections reach;
  d.state.stitch.FSelectedNumOfBlades = 4;
  TSK_Path* standing = d.add(skivora::test::makeHole({0.5f, 0}, 50));
  PrickingIronClick(w.ctx, reach, {0, 0}, false, false, 4, false);
  EXPECT_EQ(d.state.stitch.FSkippedStartStitch, standing);
  PrickingIronClick(w.ctx, reach, {12, 0}, true, false, 4, false);
  const std::vector<TSK_Path*> holes = d.holes();
  ASSERT_EQ(holes.size(), 4u); // the standing one and 4, 8, 12
  EXPECT_NEAR(holes[1]->FCenter.x, 4, 1e-3);
  EXPECT_EQ(holes[1]->FPrevStitchID, standing->ID());
  EXPECT_EQ(d.state.stitch.FSkippedStartStitch, nullptr);
}

} // namespace
