// Dimension lines: a distance dimension 20 mm above two points 100 mm apart (extension lines
// from the gap, the text between two half-lines, four grouped lines and an ungrouped label),
// "Arrow Only", "Single Line" with and without "Inside", a label laid out again in place, a
// radius dimension with its 85 % leader, the three clicks and the two clicks of the tool, the
// arc forgotten when it leaves, and F5 acting once within its guard.
#include "tools/DimensionLines.h"

#include "EditTestSupport.h"
#include "canvas/EditorCanvasQueries.h"
#include "canvas/LinePalette.h"
#include "document/EditState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/TextPath.h"
#include "support/BoxFonts.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// Fixture for the dimension tests. A test either calls the layout function directly with style and
// fonts, or sends clicks through the tool and picks up what the document gained.
struct Dimensioning : EditEditor {
  LinePalette palette;
  BoxFonts fonts;
  DimensionStyle style;
  Dimensioning()
  {
    // The services keep the address of this object's own fonts, so the fixture has to stay where
    // it was built.
    services.fonts = &fonts;
    // The dash lets the tests tell the shapes that take the pen's dash from the label and the
    // radius leader, which come out solid.
    style.pen = {7, 0xFF00FF00, 0.3f, TStrokeDash::Dash};
  }
  CanvasQueryContext query() { return queryContextOf(state, state.document.FIntersections, palette); }
  bool click(TPointF p) { return AddDimensionPoint(ctx, query(), p, p, style); }
  // Relies on new shapes being appended: from is the document's count before the click. The
  // pointers are borrowed from the document.
  std::vector<TSK_Path*> added(int from)
  {
    std::vector<TSK_Path*> out;
    for (int i = from; i < doc().count(); ++i) out.push_back(doc()[i]);
    return out;
  }
};

// Two points 100 mm apart, the pointer 20 mm above them (y grows downwards).
const std::vector<TPointF> kEnds{{0, 0}, {100, 0}};
// The dimension line runs through this point, parallel to the measured pair. Its x is also the
// middle of the pair, so a label centred on the line and one centred on the pointer would look the
// same here.
constexpr TPointF kAbove{50, -20};

} // namespace

TEST(DistanceDimension, TwentyMillimetresAboveTwoPointsAHundredApart)
{
  Dimensioning d;
  const DimensionLayout layout = LayOutDistanceDimension(kEnds, kAbove, d.style, d.fonts);
  EXPECT_EQ(layout.text, "100.0 mm");
  expectNear(layout.A, {0, -20});
  expectNear(layout.B, {100, -20});
  // The width depends on the font, so it is taken from the layout. With a text 20 mm wide the
  // half-lines would start at x = 39.5 and x = 60.5.
  const float tw = layout.label->FWidth;
  ASSERT_EQ(layout.lines.size(), 4u);
  // The half-lines end tw / 2 + 0.5 mm either side of the middle, arrow heads at A and B.
  expectNear(layout.lines[0].from, {50 - tw / 2 - 0.5f, -20});
  // Each half-line runs outwards from the text, so its end, not its start, carries the arrow head.
  expectNear(layout.lines[0].to, {0, -20});
  expectNear(layout.lines[1].from, {50 + tw / 2 + 0.5f, -20});
  expectNear(layout.lines[1].to, {100, -20});
  EXPECT_TRUE(layout.lines[0].arrowAtEnd && !layout.lines[0].arrowAtStart);
  // Extension lines from 0.5 mm off the points.
  expectNear(layout.lines[2].from, {0, -0.5f});
  expectNear(layout.lines[2].to, {0, -20});
  expectNear(layout.lines[3].from, {100, -0.5f});
  expectNear(layout.lines[3].to, {100, -20});
  expectNear(layout.label->getMinMaxRect().center(), {50, -20});
}

TEST(DistanceDimension, OptionsChangeTheLinesAndTheLabelsPlace)
{
  struct Case {
    const char* name;
    bool arrowOnly, singleLine, inside, reverse;
    // Two half-lines and two extension lines make 4. Arrow only drops the extension lines and
    // leaves 2; a single line joins the halves and leaves 3.
    size_t lines;
    float labelY; // in text heights from the line, towards the measured points when negative
    float angle;
  };
  const Case cases[] = {
      {"arrow only: no extension lines", true, false, false, false, 2, 0, 0},
      {"single line: one line, text one height off", false, true, false, false, 3, 1.0f, 0},
      {"single line inside: 1.05 heights towards the points", false, true, true, false, 3, -1.05f, 0},
      {"reverse text: turned by 180 degrees", false, false, false, true, 4, 0, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dimensioning d;
    d.style.arrowOnly = c.arrowOnly;
    d.style.singleLine = c.singleLine;
    d.style.inside = c.inside;
    d.style.reverseText = c.reverse;
    const DimensionLayout layout = LayOutDistanceDimension(kEnds, kAbove, d.style, d.fonts);
    EXPECT_EQ(layout.lines.size(), c.lines);
    // Measured with the label's own font, text and size, so the expected place holds for other
    // font sizes too. With a height of 4 mm, labelY 1 puts the centre at y = -24 and -1.05 puts it
    // at y = -15.8.
    const float hT = MeasureTextShape(d.fonts, kDistanceLabelFont, layout.text, d.style.fontSize).y;
    // Towards the measured points is +y here (the line lies above them).
    expectNear(layout.label->getMinMaxRect().center(), {50, -20 - c.labelY * hT});
    EXPECT_NEAR(layout.label->FRotation, c.angle, 1e-3f);
    // The unbroken line spans A to B and needs a head at both ends, where a half-line has one only
    // at its outer end.
    if (c.singleLine) {
      EXPECT_TRUE(layout.lines[0].arrowAtStart && layout.lines[0].arrowAtEnd);
      expectNear(layout.lines[0].from, {0, -20});
      expectNear(layout.lines[0].to, {100, -20});
    }
  }
}

TEST(DistanceDimension, WithOnePointTheDimensionRunsToThePointerWithoutExtensionLines)
{
  Dimensioning d;
  // The pointer stands in for the second point: the root of 30² + 40² is 50. What remains are the
  // two half-lines.
  const DimensionLayout layout = LayOutDistanceDimension({{0, 0}}, {30, 40}, d.style, d.fonts);
  EXPECT_EQ(layout.text, "50.0 mm");
  EXPECT_EQ(layout.lines.size(), 2u);
}

TEST(DistanceDimension, ALabelLaidOutAgainFromItsStartStaysInPlace)
{
  Dimensioning d;
  for (bool reverse : {false, true}) {
    d.style.reverseText = reverse;
    const DimensionLayout layout = LayOutDistanceDimension(kEnds, {70, -13}, d.style, d.fonts);
    const TSK_Path& label = *layout.label;
    TSK_Path again(0, 0, 1, TStrokeDash::Solid, 1);
    // Only values stored in the label go in, as when a text is rebuilt later. If the stored start
    // did not fit the rotation, a reversed label would jump when laid out again.
    drawTextPath(again, d.fonts, label.FText, label.FStartPt, label.FFontSize, label.FRotation, label.FFontFamily,
                 label.FTextRadius, label.FTextStretch);
    // The cast only undoes the const of the local reference; the shape itself is not const.
    expectNear(again.getMinMaxRect().center(), const_cast<TSK_Path&>(label).getMinMaxRect().center(), 1e-4f);
  }
}

TEST(DimensionTool, ThreeClicksMakeFourGroupedLinesAndAnUngroupedLabelInOneUndoStep)
{
  Dimensioning d;
  const size_t steps = d.state.undo.FUndoList.size();
  const int before = d.doc().count();
  EXPECT_TRUE(d.click({0, 0}));
  // The first two clicks only collect the measured points; the third places the line and creates
  // the shapes.
  EXPECT_TRUE(d.click({100, 0}));
  EXPECT_EQ(d.doc().count(), before);
  EXPECT_TRUE(d.click(kAbove));
  // The label comes first and the four lines after it, which the indexes below depend on.
  const std::vector<TSK_Path*> made = d.added(before);
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(made[0]->FShapeType, TShapeKind::Text);
  EXPECT_EQ(made[0]->FGroupID, 0) << "the label is not in the group";
  EXPECT_EQ(made[0]->FDash, TStrokeDash::Solid);
  const int32_t group = made[1]->FGroupID;
  EXPECT_GT(group, 0);
  for (TSK_Path* s : made) {
    EXPECT_TRUE(s->FIsDimensionLine);
    EXPECT_EQ(s->FPalletIndex, 7);
    EXPECT_EQ(s->FColor, 0xFF00FF00u);
  }
  for (size_t i = 1; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->FShapeType, TShapeKind::Line);
    EXPECT_EQ(made[i]->FGroupID, group);
    EXPECT_EQ(made[i]->FDash, TStrokeDash::Dash);
  }
  // Left-over points would count towards the next dimension.
  EXPECT_TRUE(d.state.input.Clicked_Points.empty());
  EXPECT_EQ(d.state.undo.FUndoList.size(), steps + 1);
  EXPECT_EQ(d.state.document.FIntersections.Count(), 0) << "dimension shapes stay out of intersections";
}

TEST(DimensionTool, AClickOnAnArcAndASecondClickMakeARadiusDimension)
{
  Dimensioning d;
  d.add(makeArc({0, 0}, 10, 0, 90));
  const TPointF onArc = atDegrees(10, 45);
  const int before = d.doc().count();
  d.click(onArc);
  // The remembered arc is what makes the second click finish a radius dimension instead of
  // collecting another point.
  EXPECT_NE(d.state.editing.FDimensionShape, nullptr);
  const TPointF t{30, 30};
  d.click(t);
  EXPECT_EQ(d.state.editing.FDimensionShape, nullptr);
  const std::vector<TSK_Path*> made = d.added(before);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->FText, "R=10.0 mm");
  expectNear(made[0]->FStartPt, t);
  const TPointF dir = UnitVector(onArc, t);
  const TPointF a = onArc + dir * 0.5f;
  EXPECT_EQ(made[1]->FDash, TStrokeDash::Solid);
  EXPECT_TRUE(made[1]->FShowArrowSt);
  expectNear(made[1]->FStartPt, a);
  // The 85 % counts from a, not from the arc. Here a is 10.5 mm from the centre and t about 42.43
  // mm, so the leader is about 27.14 mm long and ends near (26.6, 26.6).
  expectNear(made[1]->FEndPt, a + dir * (PointDistance(a, t) * 0.85f));
  EXPECT_EQ(made[0]->FGroupID, 0);
  EXPECT_EQ(made[1]->FGroupID, 0);
}

TEST(DimensionTool, AClickOnAnArcsEndMeasuresADistance)
{
  Dimensioning d;
  d.add(makeArc({0, 0}, 10, 0, 90));
  // This is the arc's start point at 0 degrees. An end point wins over the arc it belongs to, so
  // no arc is remembered.
  d.click({10, 0});
  EXPECT_EQ(d.state.editing.FDimensionShape, nullptr);
}

TEST(DimensionTool, TheArcIsForgottenWhenItLeavesBetweenTheClicks)
{
  Dimensioning d;
  TSK_Path* arc = d.add(makeArc({0, 0}, 10, 0, 90));
  d.click(atDegrees(10, 45));
  ASSERT_EQ(d.state.editing.FDimensionShape, arc);
  // The remembered arc is a plain pointer, so it has to be cleared on removal, before another
  // click could use it. The test does not read arc after this.
  d.doc().removeShapes({arc});
  EXPECT_EQ(d.state.editing.FDimensionShape, nullptr);
}

TEST(DimensionLinesToggle, F5TwiceWithinTheGuardTogglesOnce)
{
  Dimensioning d;
  ASSERT_TRUE(d.state.paint.FShowDimensionShapes);
  ShowHideDimensionLines(d.ctx);
  // Had this second call acted too, the flag would be back to true.
  ShowHideDimensionLines(d.ctx);
  EXPECT_FALSE(d.state.paint.FShowDimensionShapes);
}

TEST(DimensionText, PrecisionAndUnit)
{
  DimensionStyle style;
  style.precision = 0;
  EXPECT_EQ(FormatLength(DimensionTextSettings(style), 12.4, true, true), "12 mm");
  style.units = makeLengthFormatSettings(TUnitMode::umIN);
  // The precision is kept apart from the units in the style, so it has to reach the inch digits as
  // well as the millimetre ones.
  style.precision = 2;
  const TLengthFormatSettings inch = DimensionTextSettings(style);
  EXPECT_EQ(inch.InchDisplayMode, TInchDisplayMode::idmHybrid);
  EXPECT_EQ(inch.InchDecimalDigits, 2);
}
