// Offsetting: the side of the mouse for lines, arcs, ellipses and curves; chains joined at their
// joints (meeting at the tangent crossing, cut back, mitred or cut at their crossing); closed
// chains growing or shrinking by where the mouse is; the commit; curve ends landing on line ends.
#include "tools/Offsetting.h"

#include "EditTestSupport.h"
#include "document/UndoState.h"
#include "support/PointExpectations.h"
#include "tools/ChainPricking.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// Passed straight to the offset functions. CommitOffset takes no pen and draws with the current
// pen of the editor's services instead.
const ShapePen kPen{39, 0xFFBB00BB, 1.0f, TStrokeDash::Solid};

std::vector<std::unique_ptr<TSK_Path>> offsetChainOf(const std::vector<TSK_Path*>& pieces, TPointF m, float d)
{
  OrderedChain ordered;
  // OffsetChain is given its pieces in running order, so they are ordered first, and whether the
  // chain is closed is judged from that order. A fatal ASSERT can't be used in a function that
  // returns a value.
  EXPECT_TRUE(OrderChain(pieces, ordered, {NAN, NAN}));
  return OffsetChain(ordered.pieces, m, d, IsClosedChain(ordered.pieces), kPen);
}

// Each side starts where the one before it ends and the last returns to a, which makes a closed
// chain. The sides are returned in that order, so results can be compared by index.
std::vector<TSK_Path*> addRectangle(EditEditor& e, TPointF a, TPointF b, bool selected)
{
  return {e.add(makeLine(a, {b.x, a.y}), selected), e.add(makeLine({b.x, a.y}, b), selected),
          e.add(makeLine(b, {a.x, b.y}), selected), e.add(makeLine({a.x, b.y}, a), selected)};
}

// The direction counts: a line with its ends swapped fails. A failing ASSERT leaves just this
// helper, and the calling test goes on.
void expectLine(const TSK_Path& s, TPointF a, TPointF b)
{
  ASSERT_TRUE(isKind(s, TShapeKind::Line));
  expectNear(s.FStartPt, a);
  expectNear(s.FEndPt, b);
}

} // namespace

TEST(Offsetting, LOutsideMeetsAtTheCrossingInsideIsCutBackToIt)
{
  auto a = makeLine({0, 0}, {10, 0});
  auto b = makeLine({10, 0}, {10, 10});
  // The mouse lies beyond the corner, so the lines move to y = -1 and x = 11. Both are lengthened
  // by 1 to meet at (11, -1).
  const auto outside = offsetChainOf({a.get(), b.get()}, {12, -2}, 1);
  ASSERT_EQ(outside.size(), 2u);
  expectLine(*outside[0], {0, -1}, {11, -1});
  expectLine(*outside[1], {11, -1}, {11, 10});

  // From the inner side the lines move to y = 1 and x = 9. They would overshoot each other, so
  // both are cut at (9, 1).
  const auto inside = offsetChainOf({a.get(), b.get()}, {5, 5}, 1);
  ASSERT_EQ(inside.size(), 2u);
  expectLine(*inside[0], {0, 1}, {9, 1});
  expectLine(*inside[1], {9, 1}, {9, 10});
}

TEST(Offsetting, ASharpJointFarFromTheEndsMeetsAtTheMidpoint)
{
  // Nearly folded back: the tangent crossing lies far beyond 10·d.
  auto a = makeLine({0, 0}, {10, 0});
  // The lines enclose about 0.02 radians, so their offsets would cross some 100 mm past the
  // corner, against a limit of 10. The offset ends lie near (10, -1) and (10.02, 1), and their
  // midpoint is about (10.01, 0).
  auto b = makeLine({10, 0}, {0, 0.2f});
  const auto out = OffsetChain({a.get(), b.get()}, {5, -5}, 1, false, kPen);
  ASSERT_EQ(out.size(), 2u);
  // Compared exactly, because both pieces must take the very same point or the chain would have a
  // gap.
  EXPECT_EQ(out[0]->FEndPt, out[1]->FStartPt);
  expectNear(out[0]->FEndPt, {10.0f, 0.0f}, 0.05f);
}

TEST(Offsetting, ClosedRectangleShrinksWithTheMouseInsideAndGrowsOutside)
{
  // The rectangle and the distance are the same in both cases, and the mouse alone decides the
  // side. Inside, y = 0 and x = 10 move to y = 1 and x = 9, so that corner lands on (9, 1).
  const struct {
    TPointF mouse;
    TPointF a, b;
  } cases[] = {{{5, 5}, {1, 1}, {9, 9}}, {{-5, 5}, {-1, -1}, {11, 11}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mouse.x);
    EditEditor e;
    const std::vector<TSK_Path*> rect = addRectangle(e, {0, 0}, {10, 10}, false);
    const auto out = offsetChainOf(rect, c.mouse, 1);
    ASSERT_EQ(out.size(), 4u);
    expectLine(*out[0], c.a, {c.b.x, c.a.y});
    expectLine(*out[1], {c.b.x, c.a.y}, c.b);
    expectLine(*out[2], c.b, {c.a.x, c.b.y});
    expectLine(*out[3], {c.a.x, c.b.y}, c.a);
  }
}

TEST(Offsetting, LineThenCurveGetsAMitreOutsideAndIsCutAtTheCrossingInside)
{
  auto line = makeLine({0, 0}, {10, 0});
  // The curve leaves (10, 0) straight towards negative y, at a right angle to the line, so the two
  // offsets don't meet by themselves at the joint.
  auto curve = makeBezier({10, 0}, {10, -5}, {15, -10}, {20, -10});

  // The line now ends at (10, 1) and the curve starts at (11, 0). Two short lines along the
  // tangents close the gap through (11, 1), which makes four pieces out of two.
  const auto mitred = OffsetChain({line.get(), curve.get()}, {5, 5}, 1, false, kPen);
  ASSERT_EQ(mitred.size(), 4u);
  expectLine(*mitred[0], {0, 1}, {10, 1});
  expectLine(*mitred[1], {10, 1}, {11, 1});
  expectLine(*mitred[2], {11, 1}, {11, 0});
  EXPECT_TRUE(isKind(*mitred[3], TShapeKind::Bezier));
  expectNear(mitred[3]->FStartPt, {11, 0});

  // On this side the line at y = -1 runs into the offset curve shortly after x = 9, and both are
  // cut there. The joint is compared with the wider tolerance of 0.05.
  const auto cut = OffsetChain({line.get(), curve.get()}, {5, -5}, 1, false, kPen);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_NEAR(cut[0]->FEndPt.y, -1.0f, 1e-3f);
  expectNear(cut[0]->FEndPt, cut[1]->FStartPt, 0.05f);
  EXPECT_LT(cut[0]->FEndPt.x, 9.5f);
}

TEST(Offsetting, AnArcThatWouldVanishLeavesItsNeighboursJoined)
{
  auto a = makeLine({0, 0}, {10, 0});
  // The arc runs from (10, 0) through (10.5, -0.5) to (10, -1), so it starts at the end of a.
  auto arc = makeArc({10, -0.5f}, 0.5f, 90, -180); // a small bump to the right, turning against the clock
  auto b = makeLine(arc->FEndPt, {0, -1});
  // The case depends on the negative sweep, so this makes sure that makeArc has kept it.
  ASSERT_LT(arc->FSweepAngle, 0.0f);
  // Inwards of the bump by 1 mm: the arc's radius would go below zero.
  const auto out = OffsetChain({a.get(), arc.get(), b.get()}, {5, -0.5f}, 1, false, kPen);
  for (const auto& s : out) EXPECT_FALSE(isKind(*s, TShapeKind::Arc));
  // The exact number of pieces is left open. What counts is that the first line and its successor
  // share one point once the arc is gone.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.front()->FEndPt, out[1]->FStartPt);
}

TEST(Offsetting, ZeroDistanceCopiesTheShapes)
{
  auto a = makeLine({0, 0}, {10, 0});
  auto b = makeLine({10, 0}, {10, 10});
  // A distance of zero still returns new shapes, with the corner unchanged at (10, 0).
  const auto out = OffsetChain({a.get(), b.get()}, {5, 5}, 0, false, kPen);
  ASSERT_EQ(out.size(), 2u);
  expectLine(*out[0], {0, 0}, {10, 0});
  expectLine(*out[1], {10, 0}, {10, 10});
}

TEST(Offsetting, SingleArcGoesOutwardOnlyWhenTheCentreToMouseSegmentMeetsIt)
{
  auto arc = makeArc({0, 0}, 10, 0, 90);
  const struct {
    TPointF mouse;
    float radius;
  } cases[] = {{{20, 20}, 11}, {{3, 3}, 9}, {{-20, 0}, 9}};
  // The segment from the centre to (20, 20) crosses the arc at 45°, so the radius grows to 11. To
  // (3, 3) it ends before the arc, and to (-20, 0) it passes where the arc has no outline, so both
  // give 9 although the last mouse point is far outside the radius.
  for (const auto& c : cases) {
    const auto out = OffsetArc(*arc, c.mouse, 1, kPen);
    ASSERT_TRUE(out);
    EXPECT_FLOAT_EQ(out->FWidth, c.radius);
    EXPECT_FLOAT_EQ(out->FSweepAngle, 90.0f);
    expectNear(out->FStartPt, {c.radius, 0});
  }
  // A radius of 0.5 less 1 would be negative, and the result is a null pointer that callers have
  // to check.
  EXPECT_FALSE(OffsetArc(*makeArc({0, 0}, 0.5f, 0, 90), {0.1f, 0.1f}, 1, kPen));
}

TEST(Offsetting, EllipseShrunkToNothingMakesNothing)
{
  auto ellipse = makeCircle({0, 0}, 2);
  const auto grown = OffsetEllipse(*ellipse, {5, 0}, 1, kPen);
  ASSERT_TRUE(grown);
  // FWidth is the full width for an ellipse but the radius for an arc: a radius of 2 + 1 gives 6
  // here.
  EXPECT_FLOAT_EQ(grown->FWidth, 6.0f);
  // A distance equal to the radius leaves a width of exactly zero, which is refused just like the
  // negative size in the next case.
  EXPECT_FALSE(OffsetEllipse(*ellipse, {0.5f, 0}, 2, kPen));
  EXPECT_FALSE(OffsetEllipse(*ellipse, {0.5f, 0}, 3, kPen));
}

TEST(Offsetting, StraightVerticalCurveIsShiftedTowardsTheMouse)
{
  // The four points share x = 5, so the whole curve moves sideways by 2, control points included:
  // to x = 7 or to x = 3.
  auto curve = makeBezier({5, 0}, {5, 3}, {5, 6}, {5, 10});
  const auto right = OffsetBezier(*curve, {9, 5}, 2, kPen);
  expectNear(right->FStartPt, {7, 0});
  expectNear(right->FBezierCp1, {7, 3});
  expectNear(right->FEndPt, {7, 10});
  const auto left = OffsetBezier(*curve, {1, 5}, 2, kPen);
  expectNear(left->FEndPt, {3, 10});
}

TEST(Offsetting, SingleLineMovesTowardsTheMouse)
{
  auto slanted = makeLine({0, 0}, {10, 10});
  // The unit normal towards the mouse is (1, -1) divided by the root of 2. Times the distance,
  // this shifts both ends by exactly (1, -1).
  const auto out = OffsetLine(*slanted, {10, 0}, std::sqrt(2.0f), kPen);
  expectNear(out->FStartPt, {1, -1});
  expectNear(out->FEndPt, {11, 9});
  expectLine(*OffsetLine(*makeLine({0, 0}, {0, 10}), {-3, 5}, 1, kPen), {-1, 0}, {-1, 10});
}

TEST(Offsetting, CommitAddsTheSmallerRectangleDeselectsAndTakesOneStep)
{
  EditEditor e;
  addRectangle(e, {0, 0}, {10, 10}, true);
  const size_t snapshots = e.state.undo.FUndoList.size();
  // The commit works on the selected shapes and leaves nothing selected, neither old nor new. That
  // is why the same call further down finds nothing to offset.
  EXPECT_EQ(CommitOffset(e.ctx, {5, 5}, 1), 4u);
  ASSERT_EQ(e.doc().count(), 8);
  for (const TSK_Path* s : e.doc()) EXPECT_FALSE(s->FSelected);
  // Index 4 is the first new shape, since the offsets are added behind the four originals.
  const TSK_Path& first = *e.doc()[4];
  EXPECT_EQ(first.FPalletIndex, e.services.pen.paletteIndex);
  EXPECT_EQ(first.FColor, e.services.pen.color);
  expectLine(first, {1, 1}, {9, 1});
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);

  // Nothing selected: nothing made, no step.
  EXPECT_EQ(CommitOffset(e.ctx, {5, 5}, 1), 0u);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}

TEST(Offsetting, CurveEndsNearLineEndsLandOnTheLastSuchLine)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}));
  // This arc starts at (10.05, 0), which is 0.05 beside the end of the line, and ends at (15.05,
  // 5).
  TSK_Path* arc = e.add(makeArc({10.05f, 5}, 5, 270, 90));
  ASSERT_NEAR(arc->FStartPt.x, 10.05f, 1e-4f);
  TSK_Path* curve = e.add(makeBezier({-5, 5}, {-5, 2}, {-3, 0}, {-0.05f, 0}));
  EXPECT_TRUE(RefreshOffsetSupportLines(e.ctx));
  EXPECT_EQ(arc->FStartPt, (TPointF{10, 0}));
  // Moving the start must not distort the arc: the radius stays close to 5 and the far end stays
  // in place.
  EXPECT_NEAR(arc->FWidth, 5.0f, 1e-4f);
  expectNear(arc->FEndPt, {15.05f, 5});
  EXPECT_EQ(curve->FEndPt, (TPointF{0, 0}));
  // The end alone snaps to the line. Its control point keeps its place.
  EXPECT_EQ(curve->FBezierCp2, (TPointF{-3, 0}));

  // A later line whose start lies beside the arc's start takes it.
  e.add(makeLine({10.02f, 0}, {10.02f, -10}));
  // Both line ends are now close to the arc's start, which already lies exactly on (10, 0). The
  // line later in the document wins, even though its start is 0.02 away.
  EXPECT_TRUE(RefreshOffsetSupportLines(e.ctx));
  EXPECT_EQ(arc->FStartPt, (TPointF{10.02f, 0}));
  // The result tells whether something moved. A second run finds the ends in place and returns
  // false, so repeating the call doesn't make the arc jump between the two lines.
  EXPECT_FALSE(RefreshOffsetSupportLines(e.ctx));
}

TEST(Offsetting, SupportToggleFlipsSelectedCurvesOnly)
{
  EditEditor e;
  TSK_Path* curve = e.add(makeBezier({0, 0}, {1, 1}, {2, 1}, {3, 0}), true);
  TSK_Path* line = e.add(makeLine({0, 0}, {5, 0}), true);
  const size_t snapshots = e.state.undo.FUndoList.size();
  // One selected curve is enough for true and an undo step. The line is selected too, but its flag
  // stays off.
  EXPECT_TRUE(ToggleBezierOffsetSupport(e.ctx));
  EXPECT_TRUE(curve->FShowBezierOffsetSupport);
  EXPECT_FALSE(line->FShowBezierOffsetSupport);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  // With the curve deselected just the line remains selected, so there is nothing to toggle and no
  // undo step is taken.
  curve->SetSelected(false);
  EXPECT_FALSE(ToggleBezierOffsetSupport(e.ctx));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
}
