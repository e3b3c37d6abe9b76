// Trimming: the stretch between the cut points around the click goes (a line's own midpoint is
// one), a circle keeps the arc over the other side, unsupported shapes are refused with their
// message; the automation replies; two lines extended or trimmed to their crossing; the notch.
#include "tools/TrimCommands.h"

#include "CutTestSupport.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/UndoState.h"
#include "geometry/BezierOffset.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "platform/Json.h"
#include "support/PointExpectations.h"
#include "tools/MandalaCopies.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

// Checks trimming, line extension and notches by the shapes left in the document, the result of
// the call and the number of undo snapshots. A trim test lays out shapes, passes a click point on
// one of them to TrimAtPoint and then reads what remains, because pieces may be dropped or drawn
// again. The extension tests work on two lines, either selected or passed directly. A notch takes
// two calls of PickNotchPoint, and the point of the first is kept in the input state until the
// second builds the arms.
TEST(Trim, LineCrossedByNothingKeepsTheFarHalf)
{
  CutEditor e;
  e.add(makeLine({0, 0}, {10, 0}));
  const size_t snapshots = e.snapshots();
  ASSERT_TRUE(TrimAtPoint(e.ctx, e.query(), {1, 0}));
  ASSERT_EQ(e.doc().count(), 1);
  // The click at x = 1 lies before the midpoint 5, so the half from 0 to 5 goes. The rest is
  // stored from its outer end to the cut, which is why the start is 10 and the end 5.
  expectNear(e.doc()[0]->FStartPt, {10, 0});
  expectNear(e.doc()[0]->FEndPt, {5, 0});
  EXPECT_EQ(e.doc()[0]->FPalletIndex, 0);
  EXPECT_EQ(e.snapshots(), snapshots + 1);
}

TEST(Trim, LineBetweenTwoCrossingsLosesTheStretchAndShortOuterPieces)
{
  CutEditor e;
  e.add(makeLine({0, 0}, {10, 0}));
  e.add(makeLine({2, -5}, {2, 5}));
  e.add(makeLine({9.95f, -5}, {9.95f, 5}));
  // The crossing at x = 9.95 leaves an outer piece of 0.05 mm: dropped.
  ASSERT_TRUE(TrimAtPoint(e.ctx, e.query(), {7, 0}));
  std::vector<std::pair<TPointF, TPointF>> lines;
  // The crossing lines are vertical and remain in the document, so the loop picks out pieces of
  // the trimmed line by both ends having y = 0.
  for (const TSK_Path* s : e.doc())
    if (s->FStartPt.y == 0 && s->FEndPt.y == 0) lines.emplace_back(s->FStartPt, s->FEndPt);
  ASSERT_EQ(lines.size(), 1u);
  // The midpoint (5, 0) lies nearer the click than the crossing at x = 2.
  expectNear(lines[0].first, {0, 0});
  // The cut points are 2, 5 and 9.95, and the click at 7 removes 5 to 9.95. The crossing at 2 does
  // not bound that stretch, so it does not split what is left.
  expectNear(lines[0].second, {5, 0});
}

TEST(Trim, CircleCrossedTwiceBecomesTheArcOverTheOtherSide)
{
  CutEditor e;
  e.add(makeCircle({0, 0}, 10));
  e.add(makeLine({-20, 5}, {20, 5}));
  ASSERT_TRUE(TrimAtPoint(e.ctx, e.query(), {0, -10}));
  TSK_Path* arc = nullptr;
  // Looks the arc up by kind, so the test does not depend on where in the list the replacement for
  // the circle is put.
  for (TSK_Path* s : e.doc())
    if (isKind(*s, TShapeKind::Arc)) arc = s;
  ASSERT_TRUE(arc);
  EXPECT_EQ(e.doc().count(), 2);
  // An arc keeps its radius in FWidth, unlike a circle, whose FWidth is the full width.
  EXPECT_FLOAT_EQ(arc->FWidth, 10.0f);
  EXPECT_TRUE(IsPointOnArc({0, 10}, arc));
  EXPECT_FALSE(IsPointOnArc({0, -10}, arc));
  // The line at y = 5 meets the circle at 30 and 150 degrees, so the kept side sweeps 120 and the
  // clicked side was 240. The sign is left open because either direction draws the same arc.
  EXPECT_NEAR(std::fabs(arc->FSweepAngle), 120.0f, 0.1f);
}

TEST(Trim, CircleWithOneCutPointIsLeftWholeWithoutAStep)
{
  CutEditor e;
  e.add(makeCircle({0, 0}, 10));
  // The line begins on the circle and runs outwards, so they meet just once. One cut point on a
  // closed shape bounds no stretch, so nothing can go.
  e.add(makeLine({10, 0}, {20, 0}));
  const size_t snapshots = e.snapshots();
  EXPECT_FALSE(TrimAtPoint(e.ctx, e.query(), {0, -10}));
  EXPECT_EQ(e.doc().count(), 2);
  EXPECT_TRUE(isKind(*e.doc()[0], TShapeKind::Ellipse));
  EXPECT_EQ(e.snapshots(), snapshots);
}

TEST(Trim, ShortArcPiecesAreDropped)
{
  CutEditor e;
  e.add(makeArc({0, 0}, 10, 0, 90));
  // Crossings 0.3 mm along the arc from its start and at 60°; the click lies between them.
  const TPointF near = atDegrees(10, 0.3f / 10.0f * 180.0f / float(M_PI));
  // Both cutting lines are radial, from half to one and a half times the radius, so each crosses
  // the arc at its own angle. The first is at 0.3 / 10 rad, about 1.7 degrees.
  e.add(makeLine(near * 0.5f, near * 1.5f));
  e.add(makeLine(atDegrees(5, 60), atDegrees(15, 60)));
  ASSERT_TRUE(TrimAtPoint(e.ctx, e.query(), atDegrees(10, 45)));
  std::vector<const TSK_Path*> arcs;
  for (const TSK_Path* s : e.doc())
    if (isKind(*s, TShapeKind::Arc)) arcs.push_back(s);
  ASSERT_EQ(arcs.size(), 1u);
  // The stretch from 1.7 to 60 degrees goes with the click and the 0.3 mm before it is too short
  // to keep, which leaves 60 to 90.
  EXPECT_NEAR(arcs[0]->FSweepAngle, 30.0f, 0.05f);
  expectNear(arcs[0]->FStartPt, atDegrees(10, 60));
}

TEST(Trim, UnsupportedShapesShowTheirMessage)
{
  CutEditor e;
  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  oval->drawEllipsePath({0, 0}, 20, 10);
  e.add(std::move(oval));
  EXPECT_FALSE(TrimAtPoint(e.ctx, e.query(), {10, 0}));
  ASSERT_EQ(e.services.messages.size(), 1u);
  EXPECT_EQ(e.services.messages[0],
            "Trimming is only available for line, Bezier curve, arc or circle in this version.");

  // A second editor keeps this refusal's message apart from the first. The two axes differ by just
  // 0.008, yet that is enough to be refused, with the message about ovals instead of the general
  // one.
  CutEditor almost;
  auto circle = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  circle->drawEllipsePath({0, 0}, 20.004f, 20.012f);
  almost.add(std::move(circle));
  EXPECT_FALSE(TrimAtPoint(almost.ctx, almost.query(), {10, 0}));
  ASSERT_EQ(almost.services.messages.size(), 1u);
  EXPECT_EQ(almost.services.messages[0], "Trimming works on circles only, not on ovals.");
}

TEST(Trim, BezierCrossedNearItsMiddleKeepsItsFirstPartAndId)
{
  CutEditor e;
  TSK_Path* curve = e.add(makeBezier({0, 0}, {3, -3}, {7, -3}, {10, 0}));
  e.add(makeLine({5, -5}, {5, 5}));
  const int32_t id = curve->ID();
  // The curve is symmetric about x = 5, so the crossing lies at its parameter 0.5. The click at
  // 0.9 is in the second half, which goes.
  ASSERT_TRUE(TrimAtPoint(e.ctx, e.query(),
                          BezierPoint({curve->FStartPt, curve->FBezierCp1, curve->FBezierCp2, curve->FEndPt}, 0.9f)));
  // Checks that the same object is still in the document before its fields are read. The curve is
  // shortened in place, so its ID and list position survive.
  ASSERT_EQ(e.doc().indexOf(curve), 0);
  EXPECT_EQ(curve->ID(), id);
  expectNear(curve->FStartPt, {0, 0});
  EXPECT_NEAR(curve->FEndPt.x, 5.0f, 0.01f);
  EXPECT_EQ(e.doc().count(), 2);
}

TEST(Trim, MandalaPieceIsDrawnAgainAsAMandalaOfWhatIsLeft)
{
  CutEditor e;
  e.state.mandala.FNumSections = 4;
  const std::vector<TSK_Path*> members = AddMandalaLine(e.ctx, {1, 5}, {-1, 5}, e.services.pen, true, false);
  ASSERT_EQ(e.doc().count(), 4);
  const TPointF nearStart = members[0]->FStartPt + (members[0]->FEndPt - members[0]->FStartPt) * 0.1f;
  ASSERT_TRUE(TrimAtPoint(e.ctx, e.query(), nearStart));
  ASSERT_EQ(e.doc().count(), 4);
  // The ID is taken from the shapes now in the document, and the members must agree with each
  // other; nothing requires the earlier ID to be kept.
  const int32_t mandala = e.doc()[0]->FMandalaID;
  EXPECT_GT(mandala, 0);
  for (const TSK_Path* s : e.doc()) {
    EXPECT_NEAR(PointDistance(s->FStartPt, s->FEndPt), 1.0f, 1e-3f);
    EXPECT_EQ(s->FMandalaID, mandala);
  }
}

TEST(ExtendLines, NearerEndsMoveToTheCrossing)
{
  CutEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {5, 0}), true);
  TSK_Path* b = e.add(makeLine({10, -5}, {10, 5}), true);
  const size_t snapshots = e.snapshots();
  ASSERT_TRUE(ExtendOrTrimSelectedLines(e.ctx));
  expectNear(a->FEndPt, {10, 0});
  expectNear(a->FStartPt, {0, 0});
  // Both ends equally far: the end moves.
  expectNear(b->FStartPt, {10, -5});
  // The crossing is the middle of b, 5 from either end, so the tie moves the end and b loses its
  // lower half.
  expectNear(b->FEndPt, {10, 0});
  EXPECT_EQ(e.snapshots(), snapshots + 1);

  // Now they meet at an end of each: nothing more to do.
  EXPECT_FALSE(ExtendOrTrimSelectedLines(e.ctx));
  EXPECT_EQ(e.snapshots(), snapshots + 1);
}

TEST(ExtendLines, ParallelLinesAndOtherSelectionsAreRefused)
{
  CutEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {5, 0}), true);
  TSK_Path* b = e.add(makeLine({0, 2}, {5, 2}), true);
  TPointF x;
  EXPECT_FALSE(ExtendLinesToIntersection(e.ctx, *a, *b, true, x));
  EXPECT_FALSE(ExtendOrTrimSelectedLines(e.ctx));
  // A third line that is not parallel to the others makes the selection's size a reason for
  // refusal too.
  e.add(makeLine({0, 5}, {1, 9}), true);
  EXPECT_FALSE(ExtendOrTrimSelectedLines(e.ctx));
}

TEST(ExtendLines, ACrossingInsideTheLineShortensTheNearerSide)
{
  CutEditor e;
  TSK_Path* a = e.add(makeLine({0, 0}, {10, 0}));
  TSK_Path* b = e.add(makeLine({7, -5}, {7, -1}));
  TPointF x;
  ASSERT_TRUE(ExtendLinesToIntersection(e.ctx, *a, *b, true, x));
  expectNear(x, {7, 0});
  // The crossing at 7 is 3 from the end and 7 from the start, so the end moves back and a becomes
  // shorter. In the same call b is lengthened from y = -1 to 0.
  expectNear(a->FEndPt, {7, 0});
  expectNear(b->FEndPt, {7, 0});
}

TEST(Notch, SecondClickOnTheFirstPointPutsTheTipToTheRight)
{
  const NotchShape notch = NotchShapeFor({3, 4}, {3, 4}, 5, 45);
  // Two equal clicks give no direction, so the tip goes along +x by the depth: 3 + 5 = 8.
  expectNear(notch.tip, {8, 4});
}

TEST(Notch, HorizontalEdgeWithTheMouseBelow)
{
  CutEditor e;
  auto edge = makeLine({0, 0}, {20, 0});
  // A palette index and colour unlike the pen's let the test see that the arms take their look
  // from the edge.
  edge->FPalletIndex = 7;
  edge->FColor = 0xFF00FF00;
  e.add(std::move(edge));
  ASSERT_TRUE(PickNotchPoint(e.ctx, e.query(), {10, 0}, 5, 45));
  ASSERT_EQ(e.state.input.Clicked_Points.size(), 1u);
  // Counted after the first click, so the single new step belongs to the second one, which adds
  // the arms.
  const size_t snapshots = e.snapshots();
  ASSERT_TRUE(PickNotchPoint(e.ctx, e.query(), {10, 10}, 5, 45));
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
  ASSERT_EQ(e.doc().count(), 3);
  // Each arm leans half of the 45 degree opening from the axis, so at depth 5 it meets the edge 5
  // * tan(22.5), about 2.07, to either side: x = 7.93 and 12.07.
  const float half = 5.0f * std::tan(22.5f * float(M_PI) / 180.0f);
  std::vector<float> xs;
  for (int i = 1; i < 3; ++i) {
    const TSK_Path& arm = *e.doc()[i];
    expectNear(arm.FStartPt, {10, 5});
    EXPECT_NEAR(arm.FEndPt.y, 0.0f, 1e-3f);
    xs.push_back(arm.FEndPt.x);
    EXPECT_EQ(arm.FPalletIndex, 7);
    EXPECT_EQ(arm.FColor, 0xFF00FF00u);
  }
  // Sorted because the order in which the two arms are added does not matter.
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], 10 - half, 1e-3f);
  EXPECT_NEAR(xs[1], 10 + half, 1e-3f);
  EXPECT_EQ(e.snapshots(), snapshots + 1);
}

TEST(Notch, FirstClickBesideAnyEdgeKeepsNothing)
{
  CutEditor e;
  e.add(makeLine({0, 0}, {20, 0}));
  // The click is 3 mm off the edge, too far to pick it. No point may be kept, or the next click
  // would be taken for the second one.
  EXPECT_FALSE(PickNotchPoint(e.ctx, e.query(), {10, 3}, 5, 45));
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
}
