// Moving, rotating, scaling, flipping and aligning: a series of rotation steps turns about the
// centre found by the first, a step shows the new measures of what it changed in the status line,
// a hole's rotation mirrors into 0..360, typed values outside their
// ranges do nothing, making a line horizontal takes the smaller turn, and aligning moves a group
// as one. A scaled template or text mandala member scales the copies in the other sections about
// their own centres; a lone turned text shows its rotation in the text panel.
#include "tools/TransformCommands.h"

#include "EditTestSupport.h"
#include "document/MandalaState.h"
#include "document/SelectionState.h"
#include "document/SnapState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "tools/MandalaCopies.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// Checks the transform commands by their effect on coordinates, undo entries and what the window
// was asked to show. A test adds shapes to an EditEditor, usually already selected, runs one
// command and compares points through this helper, which checks x and y separately within a
// tolerance. The commands read the selection, and turning and scaling also use the rotation centre
// kept in the snap state, so selection and centre must be set before the call. Positive angles
// turn from +x towards +y.
void expectNear(TPointF actual, TPointF expected, float tolerance = 1e-3f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

} // namespace

TEST(RotateSelectedShapes, TwoStepsTurnAboutTheFirstCentre)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 0}), true);
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 5));
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 5));
  const TPointF c{5, 0}; // the middle of the line before the first step
  // Two turns of 5 degrees must equal one of 10 about (5, 0), which takes the start to about
  // (0.08, -0.87).
  expectNear(line->FStartPt, RotatePointAround({0, 0}, c, 10));
  expectNear(line->FEndPt, RotatePointAround({10, 0}, c, 10));
  EXPECT_EQ(e.state.undo.FUndoList.size(), 3u);
}

TEST(ScaleSelectedShapes, AStepShowsTheNewMeasuresInTheStatusLine)
{
  EditEditor e;
  e.add(makeLine({0, 0}, {10, 0}), true);
  ASSERT_TRUE(ScaleSelectedShapes(e.ctx, true, 1.05f, 1.05f));
  ASSERT_EQ(e.services.shownEnds.size(), 1u);
  // Scaling by 1.05 about the middle (5, 0) stretches each half from 5 to 5.25, so the ends lie at
  // -0.25 and 10.25.
  expectNear(e.services.shownEnds[0].first, {-0.25f, 0});
  expectNear(e.services.shownEnds[0].second, {10.25f, 0});
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 90));
  ASSERT_EQ(e.services.shownEnds.size(), 2u);
  // The rotation reports the already scaled line, so its start is turned from -0.25 and not from
  // 0.
  expectNear(e.services.shownEnds[1].first, RotatePointAround({-0.25f, 0}, {5, 0}, 90));
}

TEST(RotateSelectedShapes, HolesAloneTurnInPlaceAndWithALineTravel)
{
  EditEditor e;
  TSK_Path* hole = e.addHole({10, 0}, 0, true);
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 90));
  // A hole turned alone stays where it is and just its rotation grows, from 0 to 90.
  expectNear(hole->FStartPt, {10, 0});
  EXPECT_FLOAT_EQ(hole->FRotation, 90);
  // The selection changes between the turns, and the second one must find a new centre. If it kept
  // the hole's own position as the centre, the hole would stay at (10, 0) instead of travelling to
  // (0, 10).
  e.ctx.DeselectAll();
  e.add(makeLine({-10, 0}, {0, 0}), true);
  hole->SetSelected(true);
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 90));
  expectNear(hole->FStartPt, {0, 10}, 0.6f); // about the middle of (−10, 0)..(10, 0), give or take the hole
}

TEST(ScaleSelectedShapes, ACircleHorizontallyAndHolesAlone)
{
  EditEditor e;
  TSK_Path* circle = e.add(makeCircle({10, 0}, 2), true);
  e.state.snap.FRotationCenter = {0, 0};
  // The specified flag goes together with the point. With the centre at the origin the circle's
  // own centre moves from 10 to 20; scaled about its own middle it would stay at 10.
  e.state.snap.FIsRotationCenterSpecified = true;
  ASSERT_TRUE(ScaleSelectedShapes(e.ctx, true, 2, 1));
  // FWidth of a circle is its full width: radius 2 gives 4, doubled to 8, while the height keeps
  // its 4.
  EXPECT_FLOAT_EQ(circle->FWidth, 8);
  EXPECT_FLOAT_EQ(circle->FHeight, 4);
  expectNear(circle->FCenter, {20, 0});

  e.ctx.DeselectAll();
  e.addHole({0, 0}, 0, true);
  const size_t snapshots = e.state.undo.FUndoList.size();
  EXPECT_FALSE(ScaleSelectedShapes(e.ctx, true, 2, 2)) << "holes alone do not scale";
  // A refused scaling must not leave an empty undo step behind.
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots);
}

TEST(ScaleSelectedShapes, TemplateAndTextMandalaCopiesScaleWithTheMember)
{
  for (const TShapeKind kind : {TShapeKind::Other, TShapeKind::Text}) {
    SCOPED_TRACE(int(kind));
    EditEditor e;
    e.state.mandala.FNumSections = 4;
    e.state.mandala.FLastMandalaCenter = {0, 0};
    auto pattern = makeTemplate({20, 8, 30, 12}); // 10 × 4 around (25, 10)
    pattern->FShapeType = kind;
    const auto members = AddMandalaPath(e.ctx, *pattern, false, true);
    ASSERT_EQ(members.size(), 4u);
    // The second member is selected, not the first, so the change has to reach the copies in the
    // sections before and after it.
    members[1]->SetSelected(true);
    ASSERT_TRUE(ScaleSelectedShapes(e.ctx, true, 2, 2));
    // Still four shapes: the copies are scaled without adding any to the document.
    ASSERT_EQ(e.doc().count(), 4);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const TRectF box = members[size_t(i)]->getBoundary(false);
      // The centres have to stay where they were, for example (25, 10) in section 0 and (-10, 25)
      // in section 1. Scaling about the mandala centre would push them outwards.
      expectNear(box.center(), RotatePointDeg({25, 10}, {0, 0}, 90.0f * float(i)));
      // A bar of 20 × 8 now, lying along its section's turn.
      EXPECT_NEAR(i % 2 == 0 ? box.width() : box.height(), 20.0f, 1e-3f);
      EXPECT_NEAR(i % 2 == 0 ? box.height() : box.width(), 8.0f, 1e-3f);
    }
  }
}

TEST(RotateSelectedShapes, ALoneTextShowsItsRotation)
{
  EditEditor e;
  auto made = makeTemplate({0, 0, 10, 4});
  made->FShapeType = TShapeKind::Text;
  made->FRotation = 10;
  TSK_Path* text = e.add(std::move(made), true);
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 30));
  // The box gets the resulting rotation, 10 + 30 = 40, not the step that was turned.
  EXPECT_EQ(e.services.textRotations, std::vector<float>{40});
  // With another shape turned along, the panel is left alone.
  e.add(makeLine({0, 10}, {10, 10}), true);
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 5));
  EXPECT_EQ(e.services.textRotations, std::vector<float>{40});
  // The text did turn, from 40 to 45, so the unchanged list above means that the panel was not
  // told, not that nothing happened.
  EXPECT_FLOAT_EQ(text->FRotation, 45);
}

TEST(FlipSelectedShapes, HoleRotationsMirrorInto0To360)
{
  struct Case {
    float rotation;
    bool horizontally;
    float expected;
  };
  // A horizontal flip gives 180 - r, so 30 becomes 150. A vertical one gives -r brought into
  // 0..360, so 30 becomes 330 and -30 becomes 30.
  const Case cases[] = {{30, true, 150}, {30, false, 330}, {-30, false, 30}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    EditEditor e;
    TSK_Path* hole = e.addHole({0, 0}, cases[i].rotation, true);
    ASSERT_TRUE(FlipSelectedShapes(e.ctx, cases[i].horizontally)) << "case " << i;
    EXPECT_NEAR(hole->FRotation, cases[i].expected, 1e-3f) << "case " << i;
  }
}

TEST(FlipSelectedShapes, LinesMirrorAboutTheSelectionsMiddle)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 4}), true);
  ASSERT_TRUE(FlipSelectedShapes(e.ctx, true));
  // The selection spans x from 0 to 10, so x mirrors about 5 while each y stays: the ends trade
  // their x values and keep their own heights.
  expectNear(line->FStartPt, {10, 0});
  expectNear(line->FEndPt, {0, 4});
}

TEST(TypedValues, AnglesAndRatiosOutsideTheirRangesDoNothing)
{
  struct Case {
    const char* text;
    bool rotates;
  };
  // An angle must lie strictly between -360 and 360 and must not be 0. A decimal comma is
  // accepted, while letters after the number or an empty text refuse the whole input.
  const Case angles[] = {{"360", false}, {"0", false},   {"-360", false}, {"-359.9", true},
                         {"12,5", true}, {"abc", false}, {"5x", false},   {"", false}};
  for (const Case& c : angles) {
    EditEditor e;
    e.add(makeLine({0, 0}, {10, 0}), true);
    EXPECT_EQ(RotateByTypedAngle(e.ctx, c.text), c.rotates) << c.text;
  }
  // Both limits, 0.1 and 10, are themselves allowed. The rotates field holds the expected result
  // of the scaling here.
  const Case ratios[] = {{"0.1", true}, {"10", true}, {"0.09", false}, {"10.01", false}, {"0,5", true}};
  for (const Case& c : ratios) {
    EditEditor e;
    e.add(makeLine({0, 0}, {10, 0}), true);
    EXPECT_EQ(ScaleByTypedRatio(e.ctx, c.text, ScaleAxes::Both), c.rotates) << c.text;
  }
}

TEST(TypedValues, RatioAxes)
{
  EditEditor e;
  TSK_Path* circle = e.add(makeCircle({0, 0}, 1), true);
  ASSERT_TRUE(ScaleByTypedRatio(e.ctx, "3", ScaleAxes::Vertical));
  // Radius 1 gives a size of 2 by 2. The vertical axis alone takes the ratio, so the height
  // becomes 6 and the width stays 2.
  EXPECT_FLOAT_EQ(circle->FWidth, 2);
  EXPECT_FLOAT_EQ(circle->FHeight, 6);
}

TEST(MakeSelectedLineAxisAligned, ADiagonalTurnsByMinus45)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 10}), true);
  // The command works on the shape remembered from the last right click, so the test has to set it
  // as well as select the line.
  e.state.selection.FLastRightClickMousePosItem = line;
  ASSERT_TRUE(MakeSelectedLineAxisAligned(e.ctx, false));
  const float length = std::sqrt(200.0f);
  // The line turns about its middle (5, 5) and keeps its length of about 14.14, so it runs from x
  // = -2.07 to 12.07. The start stays on the left; a turn of 135 degrees would also lie flat but
  // with the ends swapped.
  expectNear(line->FStartPt, {5 - length / 2, 5});
  expectNear(line->FEndPt, {5 + length / 2, 5});
}

TEST(MakeSelectedLineAxisAligned, NothingWhenTheLineIsGone)
{
  EditEditor e;
  TSK_Path* line = e.add(makeLine({0, 0}, {10, 10}), true);
  e.state.selection.FLastRightClickMousePosItem = line;
  // The remembered line has left the document, so the command has to notice that and refuse.
  e.doc().removeShapes({line});
  EXPECT_FALSE(MakeSelectedLineAxisAligned(e.ctx, true));
}

TEST(AlignSelectedShapes, LeftKeepsAGroupsShape)
{
  EditEditor e;
  TSK_Path* a = e.add(makeLine({10, 0}, {20, 0}), true);
  TSK_Path* b = e.add(makeLine({15, 5}, {30, 5}), true);
  TSK_Path* c = e.add(makeLine({3, 10}, {8, 10}), true);
  a->FGroupID = b->FGroupID = 40;
  ASSERT_TRUE(AlignSelectedShapes(e.ctx, Alignment::Left));
  // The left edge to reach is 3, from line c. The group's own left edge is 10, so both of its
  // lines move by -7: a from 10 to 3 and b from 15 to 8. Aligned singly, b would land on 3 and the
  // group would lose its shape.
  expectNear(a->FStartPt, {3, 0});
  expectNear(b->FStartPt, {8, 5}); // moved with its group
  expectNear(c->FStartPt, {3, 10});
}

TEST(AlignSelectedShapes, TheOtherFiveEdges)
{
  struct Case {
    Alignment how;
    TPointF expected; // where the small line's start ends
  };
  // The selection spans 0..20 by 0..10 and the small line is 5 long. Right puts its start at 20 -
  // 5 = 15 and MiddleH at 10 - 2.5 = 7.5. The vertical cases change y alone, and Bottom leaves it
  // in place because it already lies there.
  const Case cases[] = {{Alignment::Right, {15, 10}},
                        {Alignment::MiddleH, {7.5f, 10}},
                        {Alignment::Top, {0, 0}},
                        {Alignment::Bottom, {0, 10}},
                        {Alignment::MiddleV, {0, 5}}};
  for (const Case& c : cases) {
    EditEditor e;
    e.add(makeLine({0, 0}, {20, 0}), true);
    e.add(makeLine({0, 10}, {20, 10}), true);
    TSK_Path* small = e.add(makeLine({0, 10}, {5, 10}), true);
    ASSERT_TRUE(AlignSelectedShapes(e.ctx, c.how));
    expectNear(small->FStartPt, c.expected);
  }
}

TEST(SetRotationCentreByHand, TheStickyPointWinsAndSurvives)
{
  EditEditor e;
  e.state.snap.FStickyExists = true;
  e.state.snap.FStickyPoint = {7, 8};
  SetRotationCentreByHand(e.ctx);
  EXPECT_TRUE(e.state.snap.FIsSnapPointManuallySet);
  TSK_Path* line = e.add(makeLine({7, 0}, {7, 8}), true);
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 90));
  // Turned about the sticky point (7, 8), the start 8 above it swings to (15, 8). About the line's
  // own middle (7, 4) it would land on (11, 4), so selecting a line after setting the centre must
  // not replace the centre.
  expectNear(line->FStartPt, {15, 8});
}

TEST(ScaleSelectedShapes, AScaledMandalaMemberRegeneratesItsSections)
{
  EditEditor e;
  const TPointF c{0, 0}; // the mandala centre
  const auto members = AddMandalaLine(e.ctx, {10, 1}, {20, 2}, ShapePen{}, false, false);
  ASSERT_EQ(members.size(), 6u);
  TSK_Path* member = members[0];
  ASSERT_TRUE(member->FSelected);
  // Every other section holds the member turned by its section's angle.
  const auto expectSectionsFollow = [&] {
    ASSERT_EQ(e.doc().count(), 6);
    for (TSK_Path* s : e.doc()) {
      SCOPED_TRACE(s->FMandalaSectionID);
      const float turn = 60.0f * float(s->FMandalaSectionID);
      expectNear(s->FStartPt, RotatePointDeg(member->FStartPt, c, turn));
      expectNear(s->FEndPt, RotatePointDeg(member->FEndPt, c, turn));
    }
  };
  const TPointF before = member->FEndPt;
  ASSERT_TRUE(ScaleSelectedShapes(e.ctx, true, 2, 2));
  // Makes sure that the scaling moved the member. Had nothing changed, the sections would still
  // agree with it and the next check would pass for no reason.
  ASSERT_NE(member->FEndPt, before);
  expectSectionsFollow();
  ASSERT_TRUE(RotateSelectedShapes(e.ctx, true, 5));
  expectSectionsFollow();
}
