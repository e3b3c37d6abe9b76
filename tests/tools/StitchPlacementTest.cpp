// Divider walks: along a 40 mm line at pitches 4, 3 and 4.5 (centres, estimated best pitch, gap,
// the end point taken or not), a start in the middle following the toward point, an existing row
// not doubled, dry walks leaving the document alone, a pitch of 0 walking nothing; the route
// walk around a closed circle (stops, closing gap, holes linked into a loop); the nearest and
// the coincident intersection.
#include "tools/StitchPlacement.h"

#include "PlacementTestSupport.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::HoleDrawing;
using skivora::test::makeCircle;
using skivora::test::makeLine;
using skivora::test::Placement;

namespace {

// One walk along the 40 mm line with the result expected of it; the worked numbers stand with the
// fields below.
struct LineCase {
  float pitch;
  size_t centres;
  // The pitch that would divide the line evenly with the same number of steps: 40/13 for pitch 3,
  // since the leftover 1 mm is spread over 13 steps, and 40/9 for pitch 4.5, since the 0.5 mm
  // shortfall is taken off 9 steps.
  float bestPitch;
  // Always positive, but measured two ways: at pitch 3 it is the 1 mm left between the last centre
  // at 39 and the end, at pitch 4.5 the 0.5 mm by which the last step, from 36 to 40, falls short
  // of the pitch.
  float remaining;
  bool endTaken;
};

class PathWalkOnLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PathWalkOnLine, CentresEstimateAndGap)
{
  const LineCase c = GetParam();
  HoleDrawing b;
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  std::vector<TPointF> centres, directions;
  const PathWalkResult r =
      PlaceStitchesAlongPath(w.ctx, {line}, {0, 0}, {40, 0}, {40, 0}, false, c.pitch, centres, directions, false);
  ASSERT_FALSE(r.aborted);
  // Has to be an ASSERT: centres.back() below is undefined on an empty vector.
  ASSERT_EQ(centres.size(), c.centres);
  EXPECT_NEAR(r.bestPitch, c.bestPitch, 1e-4);
  EXPECT_NEAR(r.remaining, c.remaining, 1e-4);
  EXPECT_EQ(directions.size(), centres.size());
  // The last centre is left out because it need not lie on the pitch: at 4.5 it sits on the end
  // point at 40, not at 9 * 4.5 = 40.5.
  for (size_t i = 0; i + 1 < centres.size(); ++i) EXPECT_NEAR(centres[i].x, float(i) * c.pitch, 1e-3);
  EXPECT_EQ(IsSamePoint(centres.back(), {40, 0}, 0), c.endTaken);
  EXPECT_EQ(b.holes().size(), c.centres);
  for (TSK_Path* hole : b.holes()) EXPECT_EQ(hole->FPrevStitchID, -1); // linking is the caller's
}

INSTANTIATE_TEST_SUITE_P(FortyMillimetres, PathWalkOnLine,
                         ::testing::Values(LineCase{4.0f, 11, 4.0f, 0.0f, true},
                                           LineCase{3.0f, 14, 3.0f + 1.0f / 13.0f, 1.0f, false},
                                           LineCase{4.5f, 10, 4.5f - 0.5f / 9.0f, 0.5f, true}));

TEST(PathWalk, DryWalkLeavesTheDocumentAlone)
{
  HoleDrawing b;
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  // Counted after the line is added, so any shape the dry walk put in would show as a difference.
  const int shapes = b.doc().count();
  std::vector<TPointF> centres, directions;
  PlaceStitchesAlongPath(w.ctx, {line}, {0, 0}, {40, 0}, {40, 0}, true, 4.0f, centres, directions, false);
  EXPECT_EQ(centres.size(), 11u);
  EXPECT_EQ(b.doc().count(), shapes);
}

TEST(PathWalk, MiddleStartFollowsTheTowardPoint)
{
  HoleDrawing b;
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  std::vector<TPointF> centres, directions;
  // Start 20, one pitch of 4 toward x = 0, gives 16 as the second centre.
  PlaceStitchesAlongPath(w.ctx, {line}, {20, 0}, {0, 0}, {0, 0}, true, 4.0f, centres, directions, false);
  ASSERT_GE(centres.size(), 2u);
  EXPECT_NEAR(centres[1].x, 16.0f, 1e-3);
  // Toward the far side of the end point the first step still goes where it points.
  PlaceStitchesAlongPath(w.ctx, {line}, {20, 0}, {0, 0}, {40, 0}, true, 4.0f, centres, directions, false);
  ASSERT_GE(centres.size(), 2u);
  EXPECT_NEAR(centres[1].x, 24.0f, 1e-3);
}

TEST(PathWalk, ExistingRowIsNotDoubled)
{
  HoleDrawing b;
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  std::vector<TPointF> centres, directions;
  PlaceStitchesAlongPath(w.ctx, {line}, {0, 0}, {40, 0}, {40, 0}, false, 4.0f, centres, directions, false);
  // Makes sure the first walk really made its row, otherwise the equal count after the second walk
  // would prove nothing.
  ASSERT_EQ(b.holes().size(), 11u);
  PlaceStitchesAlongPath(w.ctx, {line}, {0, 0}, {40, 0}, {40, 0}, false, 4.0f, centres, directions, false);
  EXPECT_EQ(b.holes().size(), 11u);
}

TEST(PathWalk, PitchOfZeroOrLessWalksNothing)
{
  HoleDrawing b;
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  std::vector<TPointF> centres, directions;
  // Zero and a negative pitch share one path: the result is marked aborted, with a best pitch of
  // exactly 0 and no centres.
  for (float pitch : {0.0f, -2.0f}) {
    const PathWalkResult r =
        PlaceStitchesAlongPath(w.ctx, {line}, {0, 0}, {40, 0}, {40, 0}, false, pitch, centres, directions, false);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.bestPitch, 0.0f);
    EXPECT_TRUE(centres.empty());
  }
  EXPECT_TRUE(b.holes().empty());
}

TEST(PathWalk, WithoutAnIronNoHoleIsMade)
{
  HoleDrawing b;
  // Without a selected iron the centres are still worked out, all 11 of them, although this is not
  // a dry walk; only the holes are left out.
  b.state.stitch.FSelectedPrickingIron.reset();
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  std::vector<TPointF> centres, directions;
  PlaceStitchesAlongPath(w.ctx, {line}, {0, 0}, {40, 0}, {40, 0}, false, 4.0f, centres, directions, false);
  EXPECT_EQ(centres.size(), 11u);
  EXPECT_TRUE(b.holes().empty());
}

TEST(RouteWalk, ClosedCircleStopsAndReturnsItsClosingGap)
{
  HoleDrawing b;
  const float radius = 15.0f;
  const float pitch = 4.0f;
  TSK_Path* circle = b.add(makeCircle({50, 50}, radius, 1));
  Placement w(b);
  int count = 0;
  const float gap = PlaceStitchesAlongRoute(w.ctx, {circle}, {65, 50}, false, pitch, count);
  // The pitch is the straight distance between centres, not the arc length, hence the arcsine: 2 *
  // asin(4 / 2 / 15) is about 0.2675 rad.
  const double step = 2 * std::asin(pitch / 2 / radius); // chord angle of one pitch
  // A full turn holds 23.49 steps, so 23 whole ones fit, and the starting centre makes 24.
  const int expectedCount = int(std::floor(2 * M_PI / step)) + 1;
  // The angle left after 23 steps is about 0.1315 rad, a chord of about 1.97 mm, which is the gap
  // the walk returns.
  const double closing = 2 * M_PI - (expectedCount - 1) * step;
  EXPECT_EQ(count, expectedCount);
  EXPECT_NEAR(gap, 2 * radius * std::sin(closing / 2), 0.02);

  // The row is one loop: each hole names the next, the last names the first.
  const std::vector<TSK_Path*> holes = b.holes();
  ASSERT_EQ(int(holes.size()), count);
  for (size_t i = 0; i + 1 < holes.size(); ++i) {
    EXPECT_EQ(holes[i]->FNextStitchID, holes[i + 1]->ID());
    EXPECT_EQ(holes[i + 1]->FPrevStitchID, holes[i]->ID());
  }
  // Unlike the single path walk, which leaves FPrevStitchID at -1, the route walk links the holes
  // itself, here including the link across the closing gap.
  EXPECT_EQ(holes.back()->FNextStitchID, holes.front()->ID());
}

TEST(RouteWalk, DryWalkCountsWithoutHoles)
{
  HoleDrawing b;
  TSK_Path* line = b.add(makeLine({0, 0}, {40, 0}, 1));
  Placement w(b);
  int count = 0;
  const float gap = PlaceStitchesAlongRoute(w.ctx, {line}, {0, 0}, true, 4.0f, count);
  EXPECT_EQ(count, 11);
  // On an open line the gap is the distance from the last centre back to the first, so the full 40
  // mm rather than a leftover at the end.
  EXPECT_NEAR(gap, 40.0f, 1e-3);
  EXPECT_TRUE(b.holes().empty());
  EXPECT_EQ(PlaceStitchesAlongRoute(w.ctx, {line}, {0, 0}, true, 0.0f, count), 0.0f);
  // The refused pitch overwrites the 11 from the walk before; count does not keep its old value.
  EXPECT_EQ(count, 0);
}

TEST(RouteWalk, StepRepeatedLiesBetweenTwoVisitedCentres)
{
  const std::vector<TPointF> visited{{0, 0}, {4, 0}, {8, 0}};
  // A single visited centre forms no step, so a point 2 mm from it is not a repeat.
  EXPECT_FALSE(StepRepeated({2, 0}, {{0, 0}}));
  // Half a millimetre beside the step from 0 to 4 still counts as lying on it, so the test has
  // some sideways tolerance.
  EXPECT_TRUE(StepRepeated({2, 0.5f}, visited));
  EXPECT_TRUE(StepRepeated({8, 0}, visited));
  // One pitch past the last centre is where a walk goes next, and that must stay free.
  EXPECT_FALSE(StepRepeated({12, 0}, visited));
}

// StepRepeated over the plain list serves as the reference, and VisitedCentres must give the same
// answer after each added centre, not just at the end.
TEST(RouteWalk, FiledCentresAnswerAsTheWholeWalkDoes)
{
  // Walks round a circle at its pitch, with a jump, far away and without a number; every point
  // of a grid around them is asked after every step.
  std::vector<std::vector<TPointF>> walks(4);
  for (int i = 0; i < 40; ++i) {
    // At radius 10 an angle of 0.16 rad is a chord of about 1.6, the pitch given to
    // VisitedCentres. The 40th centre, at 6.24 rad, stops just short of a full turn, so the walk
    // comes back close to its start.
    const float a = float(i) * 0.16f;
    walks[0].push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  walks[1] = {{0, 0}, {1.6f, 0}, {3.2f, 0}, {30, 7}, {31.6f, 7}, {3.2f, 1.5f}};
  // At 3e12 neighbouring floats lie far more than a pitch apart, and the value is beyond the range
  // of a 32-bit integer.
  walks[2] = {{0, 0}, {1.6f, 0}, {3e12f, 0}, {3e12f, 1.6f}};
  // NaN compares false with everything, and the centre added after it checks that the walk still
  // answers alike from there on.
  walks[3] = {{0, 0}, {1.6f, 0}, {std::nanf(""), 0}, {3.2f, 0}};
  for (size_t w = 0; w < walks.size(); ++w) {
    VisitedCentres filed(1.6f);
    std::vector<TPointF> visited;
    for (const TPointF c : walks[w]) {
      filed.add(c);
      visited.push_back(c);
      for (float x = -12; x <= 34; x += 0.4f)
        for (float y = -12; y <= 12; y += 0.4f)
          ASSERT_EQ(filed.repeated({x, y}), StepRepeated({x, y}, visited)) << w << " " << x << " " << y;
      // The grid never reaches the far centres and its summed 0.4 steps may miss the others by
      // rounding, so the visited points are also asked exactly.
      for (const TPointF p : visited) ASSERT_EQ(filed.repeated(p), StepRepeated(p, visited)) << w;
    }
  }
}

TEST(Intersections, NearestAndCoincident)
{
  TIntersections list;
  // An empty list yields the origin, so the returned point alone does not tell whether there was
  // an intersection; HasIntersectionAt does.
  EXPECT_EQ(NearestIntersection(list, {5, 5}), (TPointF{0, 0}));
  EXPECT_FALSE(HasIntersectionAt(list, {0, 0}));
  auto a = makeLine({0, 0}, {10, 0}, 1);
  auto b = makeLine({0, 1}, {10, 1}, 2);
  // The points are simply given: the two lines are parallel and never cross, so the list is tested
  // apart from any computing of intersections.
  list.Add(std::make_unique<TIntersection>(TPointF{1, 1}, a.get(), b.get()));
  list.Add(std::make_unique<TIntersection>(TPointF{3, 3}, a.get(), b.get()));
  list.Add(std::make_unique<TIntersection>(TPointF{5, 1}, a.get(), b.get())); // as near as (1, 1) to (3, 1)
  // All three points are exactly 2 away from (3, 1), and the one added first wins.
  EXPECT_EQ(NearestIntersection(list, {3, 1}), (TPointF{1, 1}));
  EXPECT_EQ(NearestIntersection(list, {3, 2.9f}), (TPointF{3, 3}));
  // Bounds the tolerance from both sides: 0.001 off in x and y still matches, 0.02 off in x no
  // longer does.
  EXPECT_TRUE(HasIntersectionAt(list, {3.001f, 2.999f}));
  EXPECT_FALSE(HasIntersectionAt(list, {3.02f, 3}));
}

} // namespace
