// Shared end edits: the line angle's range, the axis snap and which end it moves, a Bézier's
// neighbouring handle moving with its end, and an arc refitted through new ends at its radius.
#include "geometry/ShapeEndEdits.h"

#include "geometry/SKPath.h"
#include "support/PointExpectations.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora::test;

// Measures line angles and tries edits that change a shape in place and report by a bool whether
// they took effect. Each test builds its own shapes, applies an edit and compares the stored
// points with the expected ones. The Bézier test makes two moves on one curve, so its later
// expectations build on the first move.
TEST(LineAngleDeg, RunsFromMinusToPlusHalfTurnWithYDown)
{
  EXPECT_FLOAT_EQ(LineAngleDeg(*makeLine({0, 0}, {10, 0})), 0.0f);
  EXPECT_FLOAT_EQ(LineAngleDeg(*makeLine({0, 0}, {-10, 0})), 180.0f);
  EXPECT_FLOAT_EQ(LineAngleDeg(*makeLine({0, 0}, {0, 10})), 90.0f);
  EXPECT_FLOAT_EQ(LineAngleDeg(*makeLine({0, 0}, {0, -10})), -90.0f);
  EXPECT_FLOAT_EQ(FoldAngleToHalfTurn(180.0f), 0.0f);
  EXPECT_FLOAT_EQ(FoldAngleToHalfTurn(-90.0f), 90.0f);
  // A float near 180 is good to only about 1e-5, more than EXPECT_FLOAT_EQ would allow at 0.3.
  EXPECT_NEAR(FoldAngleToHalfTurn(-179.7f), 0.3f, 1e-4f);
}

TEST(SnapLineToAxis, MovesTheChosenEndOntoTheNearerAxis)
{
  struct Case {
    TPointF st, ep;
    LineAxis axis;
    float tolerance;
    bool moveEnd;
    bool result;
    TPointF newSt, newEp;
  };
  // A tolerance of -1 leaves the default limit in force: 0.05 over 10 is 0.29° off and snaps, 0.2
  // over 10 does not. A named axis is not held to that limit: the line to (10, 3) is 73° from
  // vertical and still snaps, keeping y = 3.
  const Case cases[] = {
      {{0, 0}, {10, 0.05f}, LineAxis::Automatic, -1, true, true, {0, 0}, {10, 0}},
      {{0, 0}, {10, 0.05f}, LineAxis::Automatic, -1, false, true, {0, 0.05f}, {10, 0.05f}},
      {{0, 0}, {0.05f, 10}, LineAxis::Automatic, -1, true, true, {0, 0}, {0, 10}},
      {{0, 0}, {10, 0.2f}, LineAxis::Automatic, -1, true, false, {0, 0}, {10, 0.2f}}, // 1.15° off
      {{0, 0}, {10, 0.2f}, LineAxis::Automatic, 2.0f, true, true, {0, 0}, {10, 0}},
      {{0, 0}, {10, 3}, LineAxis::Vertical, -1, true, true, {0, 0}, {0, 3}},
      {{0, 0}, {10, 0}, LineAxis::Automatic, -1, true, false, {0, 0}, {10, 0}}, // already exact
  };
  for (const Case& c : cases) {
    auto line = makeLine(c.st, c.ep);
    EXPECT_EQ(SnapLineToAxis(*line, c.axis, c.tolerance, c.moveEnd), c.result);
    expectNear(line->FStartPt, c.newSt);
    expectNear(line->FEndPt, c.newEp);
  }
  auto arc = makeArc({0, 0}, 10, 0, 90);
  EXPECT_FALSE(SnapLineToAxis(*arc, LineAxis::Horizontal, -1, true));
}

TEST(MoveShapeEnd, BezierHandleFollowsItsEnd)
{
  auto curve = makeBezier({0, 0}, {2, 3}, {8, 3}, {10, 0});
  ASSERT_TRUE(MoveShapeEnd(*curve, true, {1, 1}));
  expectNear(curve->FStartPt, {1, 1});
  expectNear(curve->FBezierCp1, {3, 4});
  expectNear(curve->FBezierCp2, {8, 3});
  // The end moves by (0, -1), so its handle goes from (8, 3) to (8, 2).
  ASSERT_TRUE(MoveShapeEnd(*curve, false, {10, -1}));
  expectNear(curve->FBezierCp2, {8, 2});
  expectNear(curve->Data().LastPoint(), {10, -1});

  auto circle = makeCircle({0, 0}, 5);
  EXPECT_FALSE(MoveShapeEnd(*circle, true, {1, 1}));
}

TEST(MoveArcEnd, KeepsRadiusAndSenseAndRefusesTooLongAChord)
{
  auto arc = makeArc({0, 0}, 10, 0, 90);
  // The new start lies on the same circle, 10° before the old one, so the centre holds and the
  // sweep grows from 90 to 100.
  const double a = -10.0 * M_PI / 180.0;
  const TPointF newStart{float(10 * std::cos(a)), float(10 * std::sin(a))};
  ASSERT_TRUE(MoveShapeEnd(*arc, true, newStart));
  expectNear(arc->FCenter, {0, 0});
  EXPECT_NEAR(arc->FSweepAngle, 100.0f, 1e-2f);
  EXPECT_FLOAT_EQ(arc->FWidth, 10.0f);

  auto turned = makeArc({0, 0}, 10, 90, -90);
  // The sign of the sweep is kept: from 90° down to -10° is -100, where a positive sweep between
  // these ends would be 260.
  ASSERT_TRUE(MoveArcEnd(*turned, {0, 10}, {10.0f * float(std::cos(a)), 10.0f * float(std::sin(a))}));
  EXPECT_NEAR(turned->FSweepAngle, -100.0f, 1e-2f);

  auto small = makeArc({0, 0}, 1, 0, 90);
  EXPECT_FALSE(MoveArcEnd(*small, {0, 0}, {2, 0})); // half the chord equals the radius
  EXPECT_FALSE(MoveArcEnd(*small, {1, 0}, {1, 0})); // coinciding ends
  expectNear(small->FEndPt, {0, 1});
}
