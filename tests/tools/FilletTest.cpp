// Fillet: the arc of the radius inside the corner with both lines trimmed to its tangent points,
// the corner side from the clicked points, axis snapping, lines extended to meet first, parallel
// lines refused with their message, a radius too large for a line refused with nothing changed,
// and every corner of a selected outline rounded in one undo step.
#include "tools/Fillet.h"

#include "CutTestSupport.h"
#include "geometry/GeometryHelpers.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// These tests draw lines in a fresh CutEditor, round their corners and read the geometry back.
// FilletSelectedLines handles a pair and returns a FilletOutcome that names the refusal;
// FilletSelectedCorners handles the whole selection and returns a bool. Trimmed lines are checked
// through the pointers add returned, while new arcs are found by this helper, which lists shapes
// of one kind in document order. Several tests also compare the snapshot count before and after,
// since one command may add at most one undo step.
std::vector<TSK_Path*> shapesOfKind(CutEditor& e, TShapeKind kind)
{
  std::vector<TSK_Path*> out;
  for (TSK_Path* s : e.doc())
    if (isKind(*s, kind)) out.push_back(s);
  return out;
}

} // namespace

// At a right angle the tangent points lie radius / tan(45°) from the corner, so radius 5 trims 5
// from each line and puts the centre at (5, 5).
TEST(Fillet, RightAngleWithRadiusFiveGivesAQuarterArcAndLinesFiveShorter)
{
  CutEditor e;
  TSK_Path* h = e.add(makeLine({0, 0}, {20, 0}), true);
  TSK_Path* v = e.add(makeLine({0, 0}, {0, 20}), true);
  const size_t snapshots = e.snapshots();
  ASSERT_TRUE(FilletSelectedCorners(e.ctx, 5));
  const auto arcs = shapesOfKind(e, TShapeKind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  expectNear(arcs[0]->FCenter, {5, 5});
  EXPECT_FLOAT_EQ(arcs[0]->FWidth, 5.0f);
  // The sign of the sweep depends on the direction the arc is drawn in, so only its size is
  // compared.
  EXPECT_NEAR(std::fabs(arcs[0]->FSweepAngle), 90.0f, 1e-3f);
  expectNear(h->FStartPt, {5, 0});
  expectNear(h->FEndPt, {20, 0});
  expectNear(v->FStartPt, {0, 5});
  expectNear(v->FEndPt, {0, 20});
  for (const TSK_Path* s : e.doc()) EXPECT_FALSE(s->FSelected);
  EXPECT_EQ(e.snapshots(), snapshots + 1);
}

TEST(Fillet, ParallelLinesShowCantMentori)
{
  CutEditor e;
  e.add(makeLine({0, 0}, {20, 0}), true);
  e.add(makeLine({0, 5}, {20, 5}), true);
  // Both lines run along x, so extending them never yields a corner; the outcome and the message
  // must both say so, and no arc may join the two lines.
  EXPECT_EQ(FilletSelectedLines(e.ctx, 5), FilletOutcome::NotCrossing);
  ASSERT_EQ(e.services.messages.size(), 1u);
  EXPECT_EQ(e.services.messages[0], "Can not perform corner beveling since two lines are not connected or crossed.");
  EXPECT_EQ(e.doc().count(), 2);
}

TEST(Fillet, RectangleGetsFourRoundCorners)
{
  CutEditor e;
  const TPointF corners[] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  // The modulo closes the outline: the fourth line runs from (0, 10) back to (0, 0), so each
  // corner is shared by exactly two lines.
  for (int i = 0; i < 4; ++i) e.add(makeLine(corners[i], corners[(i + 1) % 4]), true);
  const size_t snapshots = e.snapshots();
  ASSERT_TRUE(FilletSelectedCorners(e.ctx, 2));
  const auto arcs = shapesOfKind(e, TShapeKind::Arc);
  ASSERT_EQ(arcs.size(), 4u);
  const TPointF centres[] = {{2, 2}, {18, 2}, {18, 8}, {2, 8}};
  // Each expected centre must match exactly one arc, so the test doesn't depend on the order in
  // which the corners are rounded.
  for (const TPointF& c : centres)
    EXPECT_EQ(
        std::count_if(arcs.begin(), arcs.end(), [&](TSK_Path* a) { return PointDistance(a->FCenter, c) < 1e-3f; }), 1)
        << c.x << "," << c.y;
  const auto lines = shapesOfKind(e, TShapeKind::Line);
  ASSERT_EQ(lines.size(), 4u);
  // A side loses the radius at both ends: the first one, 20 long, keeps 2 to 18 after two separate
  // corners have trimmed it.
  expectNear(lines[0]->FStartPt, {2, 0});
  expectNear(lines[0]->FEndPt, {18, 0});
  expectNear(lines[1]->FStartPt, {20, 2});
  expectNear(lines[1]->FEndPt, {20, 8});
  EXPECT_EQ(e.snapshots(), snapshots + 1);
}

TEST(Fillet, TwoParallelSelectedLinesInFilletModeGetNoCorner)
{
  CutEditor e;
  e.add(makeLine({0, 0}, {20, 0}), true);
  e.add(makeLine({0, 5}, {20, 5}), true);
  e.add(makeLine({0, 10}, {20, 10}), true);
  // Three parallel lines are selected here, and the call still returns true; that no corner was
  // made shows only in the missing arcs.
  EXPECT_TRUE(FilletSelectedCorners(e.ctx, 2));
  EXPECT_TRUE(shapesOfKind(e, TShapeKind::Arc).empty());
}

TEST(Fillet, RadiusTooLargeForALineIsRefusedWithNothingChanged)
{
  CutEditor e;
  TSK_Path* h = e.add(makeLine({0, 0}, {3, 0}), true);
  TSK_Path* v = e.add(makeLine({0, 0}, {0, 20}), true);
  const size_t snapshots = e.snapshots();
  // The tangent point would lie 5 along a line only 3 long. The refusal must come before either
  // line is touched, so the line that is long enough keeps its ends too.
  EXPECT_EQ(FilletSelectedLines(e.ctx, 5), FilletOutcome::RadiusTooLarge);
  expectNear(h->FStartPt, {0, 0});
  expectNear(h->FEndPt, {3, 0});
  expectNear(v->FEndPt, {0, 20});
  EXPECT_EQ(e.doc().count(), 2);
  // A refused command leaves no undo step, otherwise an undo would appear to do nothing.
  EXPECT_EQ(e.snapshots(), snapshots);
  EXPECT_EQ(e.services.status,
            "The radius is too large for these lines: the rounding would run past the end of a line.");
}

TEST(Fillet, LineExactlyAsLongAsTheTangentDistanceDisappears)
{
  CutEditor e;
  // The boundary case: trimming 5 from a line of length 5 leaves nothing, so the line is removed
  // rather than kept with zero length. No pointer to it is held because it leaves the document.
  e.add(makeLine({0, 0}, {5, 0}), true);
  TSK_Path* v = e.add(makeLine({0, 0}, {0, 20}), true);
  EXPECT_EQ(FilletSelectedLines(e.ctx, 5), FilletOutcome::Made);
  ASSERT_EQ(e.doc().count(), 2);
  EXPECT_EQ(e.doc()[0], v);
  EXPECT_TRUE(isKind(*e.doc()[1], TShapeKind::Arc));
}

TEST(Fillet, ALineJustOffHorizontalIsMadeExactlyHorizontalFirst)
{
  CutEditor e;
  const TPointF end = atDegrees(20, 0.3f);
  // Drawn towards the corner, so FStartPt is the far end, which must stay, and FEndPt is the one
  // that moves to its height.
  TSK_Path* h = e.add(makeLine(end, {0, 0}), true);
  e.add(makeLine({0, 0}, {0, 20}), true);
  EXPECT_TRUE(FilletSelectedCorners(e.ctx, 5));
  // The end at the corner moved; the far end stays (to the 0.0001 mm the undo step rounds to).
  EXPECT_FLOAT_EQ(h->FStartPt.y, h->FEndPt.y);
  EXPECT_NEAR(h->FStartPt.x, end.x, 1e-4f);
  EXPECT_NEAR(h->FStartPt.y, end.y, 1e-4f);
  const auto arcs = shapesOfKind(e, TShapeKind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  // Levelling lifts the corner from (0, 0) to (0, end.y), so the centre follows to end.y + 5.
  expectNear(arcs[0]->FCenter, {5, end.y + 5});
}

TEST(Fillet, SeparateLinesAreExtendedToMeetThenFilleted)
{
  CutEditor e;
  TSK_Path* h = e.add(makeLine({10, 0}, {20, 0}), true);
  TSK_Path* v = e.add(makeLine({0, 10}, {0, 20}), true);
  EXPECT_EQ(FilletSelectedLines(e.ctx, 5), FilletOutcome::Made);
  // The lines would meet at (0, 0), so each start moves from 10 back to 5: here the fillet
  // lengthens the lines.
  expectNear(h->FStartPt, {5, 0});
  expectNear(v->FStartPt, {0, 5});
  const auto arcs = shapesOfKind(e, TShapeKind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  expectNear(arcs[0]->FCenter, {5, 5});
}

TEST(Fillet, WithAVerticalSecondLineTheArcTakesItsStyle)
{
  CutEditor e;
  e.add(makeLine({0, 0}, {20, 0}), true);
  auto vertical = makeLine({0, 0}, {0, 20});
  vertical->FColor = 0xFF123456;
  vertical->FPalletIndex = 9;
  e.add(std::move(vertical), true);
  EXPECT_EQ(FilletSelectedLines(e.ctx, 5), FilletOutcome::Made);
  const auto arcs = shapesOfKind(e, TShapeKind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0]->FColor, 0xFF123456u);
  EXPECT_EQ(arcs[0]->FPalletIndex, 9);
}

TEST(Fillet, SlantedCornerLiesOnTheSideOfTheClickedPoints)
{
  CutEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {20, 10}), true);
  TSK_Path* b = e.add(makeLine({0, 0}, {10, 20}), true);
  // The directions (2, 1) and (1, 2) have half the angle's tangent at 1/3, so the tangent points
  // lie 3 / (1/3) = 9 from the corner, well within lines about 22.4 long. The centre comes to
  // about (6.7, 6.7).
  EXPECT_EQ(FilletSelectedLines(e.ctx, 3), FilletOutcome::Made);
  const auto arcs = shapesOfKind(e, TShapeKind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  const TPointF c = arcs[0]->FCenter;
  // Inside the corner, on its bisector (the diagonal y = x).
  EXPECT_NEAR(c.x, c.y, 1e-3f);
  // The opposite side of the crossing also has a centre on y = x, but with negative coordinates.
  EXPECT_GT(c.x, 0.0f);
  for (TSK_Path* line : {a, b}) {
    // The arc touches each line at its new start.
    EXPECT_NEAR(PointDistance(line->FStartPt, c), 3.0f, 1e-3f);
    int interval = 0;
    // The distance check holds for the whole circle; this one requires the point to be on the
    // drawn arc itself.
    EXPECT_TRUE(arcs[0]->isOnPath(line->FStartPt, interval, 0.01f));
  }
}
