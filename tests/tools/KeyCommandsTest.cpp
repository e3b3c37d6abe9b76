// The key handler's commands run without a window, over the editor and its canvas input:
// - Esc first drops the line tool's picked point, then leaves the tool for Select; in line
//   symmetry mode it selects the marked shapes alone, and a text it deselects is no longer edited;
// - a tool letter presses its tool in the canvas input, the one record of the active tool;
// - a digit makes its swatch's entry the pen (1 … 9 for entries 0 … 8, 0 for entry 9) and, like a
//   click on the swatch, gives the selection its line type in one undo step and deselects it; with
//   Ctrl it hides or shows the entry's line type;
// - a digit or a swatch click on one copy of a mandala restyles every copy of it;
// - = steps the simulated stitches shown: both, odd only, even only, both;
// - I shows the intersections and has the drawing check follow; H is left to the window;
// - cursor keys pan the view by 50 pixels (the drawing moves against the key), with Ctrl they move the selection by 1
// mm in one
//   undo step;
// - the stitch thickness steps by one within 1 to 5;
// - hiding the Bézier offset support lines is one undo step, and none when nothing was shown;
// - the conversion to a template runs once per press although the key and the action's
//   shortcut both deliver it;
// - S shows the measuring ruler from the sticky point and hides it; with the dimension tool the
//   option letters go back to the window.
#include "tools/KeyCommands.h"

#include "ToolTestSupport.h"
#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/EditState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "support/ShapeFactory.h"
#include "tools/DrawingToolActions.h"
#include "tools/MandalaCopies.h"
#include "tools/PaletteCommands.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

class KeyCommands : public ::testing::Test {
protected:
  TestEditor e;
  LinePalette palette;
  UndoingWindowHost host{e.ctx};
  DocumentInputHost document{e.state, palette, host};
  DrawingToolActions drawing{e.ctx, [] { return DrawingToolOptions{}; }};
  CanvasInput input{e.state, document, host, CanvasFeatures{.drawing = &drawing}};

  void SetUp() override
  {
    document.attach(&input);
    e.state.paint.FShowGrid = false;
    TakeUndoSnapshot(e.ctx);
  }
  void key(char32_t ch, KeyCode code = KeyCode::Other, bool ctrl = false)
  {
    KeyPress k;
    k.key = code;
    k.ch = ch;
    k.ctrl = ctrl;
    FormKeyDown(e.ctx, input, palette, k);
  }
  TSK_Path* addLine(TPointF a, TPointF b, bool selected)
  {
    auto line = makeLine(a, b, e.doc().getNextID());
    TSK_Path* raw = line.get();
    e.doc().add(std::move(line), 0);
    raw->SetSelected(selected);
    return raw;
  }
};

} // namespace

TEST_F(KeyCommands, ADigitOnOneMandalaCopyRestylesEveryCopy)
{
  const std::vector<TSK_Path*> copies = AddMandalaLine(e.ctx, {10, 1}, {20, 2}, ShapePen{}, true, true);
  ASSERT_EQ(copies.size(), 6u);
  const size_t steps = e.state.undo.FUndoList.size();
  copies[3]->SetSelected(true);
  key('2');
  for (const TSK_Path* copy : copies) {
    SCOPED_TRACE(copy->FMandalaSectionID);
    EXPECT_EQ(copy->FPalletIndex, 1);
    EXPECT_EQ(copy->FColor, 0xFF00FF00u);
    EXPECT_EQ(copy->FThickness, 1.5f);
    EXPECT_FALSE(copy->FSelected);
  }
  EXPECT_EQ(e.doc().count(), 6);
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps + 1);

  // A click on the swatch of entry 3 does the same.
  copies[5]->SetSelected(true);
  palette.SelectPalette(palette[3]);
  ASSERT_TRUE(ApplyLineTypeToSelection(e.ctx, input, palette, 3));
  for (const TSK_Path* copy : copies) {
    SCOPED_TRACE(copy->FMandalaSectionID);
    EXPECT_EQ(copy->FPalletIndex, 3);
    EXPECT_EQ(copy->FThickness, 1.1f);
    EXPECT_EQ(copy->FDash, TStrokeDash::Dash);
  }
}

TEST_F(KeyCommands, EscapeDropsThePickedPointThenLeavesTheTool)
{
  key('l');
  EXPECT_EQ(input.pressedTool(), ToolButton::sbLine);
  e.state.input.Clicked_Points = {{2, 2}};
  key(0, KeyCode::Escape);
  EXPECT_TRUE(e.state.input.Clicked_Points.empty());
  EXPECT_EQ(input.pressedTool(), ToolButton::sbLine);
  key(0, KeyCode::Escape);
  EXPECT_EQ(input.pressedTool(), ToolButton::sbSelect);
}

TEST_F(KeyCommands, EscapeInSymmetryModeEndsTheEditingOfATextItDeselects)
{
  TSK_Path* marked = addLine({0, 0}, {10, 0}, false);
  TSK_Path* text = addLine({0, 5}, {10, 5}, true);
  text->FShapeType = TShapeKind::Text;
  marked->FIsSymmetryTarget = true;
  e.state.editing.FInLineSymmetryMode = true;
  e.state.text.FEditingText = text;
  key(0, KeyCode::Escape);
  EXPECT_FALSE(e.state.editing.FInLineSymmetryMode);
  EXPECT_TRUE(marked->FSelected);
  EXPECT_FALSE(marked->FIsSymmetryTarget);
  EXPECT_FALSE(text->FSelected);
  EXPECT_EQ(e.state.text.FEditingText, nullptr);
  EXPECT_EQ(e.services.calls["LeaveTextEditing"], 1);

  // A marked text stays selected and stays edited.
  marked->SetSelected(false);
  marked->FIsSymmetryTarget = true;
  e.state.editing.FInLineSymmetryMode = true;
  e.state.text.FEditingText = marked;
  key(0, KeyCode::Escape);
  EXPECT_EQ(e.state.text.FEditingText, marked);
  EXPECT_EQ(e.services.calls["LeaveTextEditing"], 1);
}

TEST_F(KeyCommands, EscapeClosesTheTangentPanelFirst)
{
  key('e');
  e.state.editing.FTangentCircleMode = true;
  e.state.editing.FGeomTangentScene2 = std::make_unique<TGeomTangentScene>();
  e.state.editing.FGeomMessage = "x";
  e.state.input.Clicked_Points = {{2, 2}};
  key(0, KeyCode::Escape);
  EXPECT_FALSE(e.state.editing.FGeomTangentScene2);
  EXPECT_FALSE(e.state.editing.FTangentCircleMode);
  EXPECT_TRUE(e.state.editing.FGeomMessage.empty());
  // Only the panel: the picked point and the tool stay.
  EXPECT_EQ(e.state.input.Clicked_Points.size(), 1u);
  EXPECT_EQ(input.pressedTool(), ToolButton::sbCircle);
}

TEST_F(KeyCommands, DigitsChooseThePen)
{
  const struct {
    char32_t digit;
    int entry;
  } cases[] = {{'1', 0}, {'3', 2}, {'9', 8}, {'0', 9}};
  for (const auto& c : cases) {
    key(c.digit);
    EXPECT_EQ(palette.GetSelectedPalletIndex(), c.entry) << char(c.digit);
  }
}

TEST_F(KeyCommands, ADigitRestylesTheSelectionInOneStep)
{
  TSK_Path* a = addLine({0, 0}, {10, 0}, true);
  TSK_Path* b = addLine({0, 5}, {10, 5}, true);
  TSK_Path* other = addLine({0, 9}, {10, 9}, false);
  const size_t steps = e.state.undo.FUndoList.size();
  key('5');
  EXPECT_EQ(palette.GetSelectedPalletIndex(), 4);
  for (const TSK_Path* line : {a, b}) {
    EXPECT_EQ(line->FPalletIndex, 4);
    EXPECT_EQ(line->FColor, 0xFFEE82EEu);
    EXPECT_EQ(line->FThickness, 1.5f);
    EXPECT_EQ(line->FDash, TStrokeDash::Dot);
    EXPECT_FALSE(line->FSelected);
  }
  EXPECT_EQ(other->FPalletIndex, 0);
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps + 1);
  // Nothing selected: the pen changes, no undo step.
  key('2');
  EXPECT_EQ(palette.GetSelectedPalletIndex(), 1);
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps + 1);
}

TEST_F(KeyCommands, CtrlAndADigitHideAndShowTheLineType)
{
  TSK_Path* line = addLine({0, 0}, {10, 0}, true);
  line->FPalletIndex = 9;
  e.state.paint.FShowDblClickLilneTypeChangeWarning = true;
  key('0', KeyCode::Other, true);
  EXPECT_FALSE(palette[9].FIsVisible);
  EXPECT_FALSE(line->FSelected);
  EXPECT_FALSE(e.state.paint.FShowDblClickLilneTypeChangeWarning);
  EXPECT_EQ(palette.GetSelectedPalletIndex(), 0) << "the pen stays";
  key('0', KeyCode::Other, true);
  EXPECT_TRUE(palette[9].FIsVisible);
}

TEST_F(KeyCommands, EqualsStepsTheStitchesShown)
{
  const struct {
    bool even, odd;   // before
    bool even2, odd2; // after
  } cases[] = {
      {true, true, false, true},
      {false, true, true, false},
      {true, false, true, true},
      {false, false, true, true},
  };
  for (const auto& c : cases) {
    e.state.stitch.FShowEvenStitches = c.even;
    e.state.stitch.FShowOddStitches = c.odd;
    KeyPress k;
    k.ch = '=';
    EXPECT_EQ(FormKeyDown(e.ctx, input, palette, k), KeyCommand::CycleStitchParity);
    EXPECT_EQ(e.state.stitch.FShowEvenStitches, c.even2) << c.even << c.odd;
    EXPECT_EQ(e.state.stitch.FShowOddStitches, c.odd2) << c.even << c.odd;
  }
}

TEST_F(KeyCommands, IShowsTheIntersectionsWithTheDrawingCheck)
{
  const bool shown = e.state.paint.FShow_intersections;
  const int lints = e.services.calls["RefreshLint"];
  key('i');
  EXPECT_NE(e.state.paint.FShow_intersections, shown);
  EXPECT_EQ(e.services.calls["RefreshLint"], lints + 1);

  KeyPress h;
  h.ch = 'h';
  EXPECT_EQ(FormKeyDown(e.ctx, input, palette, h), KeyCommand::ShowHideTracings);
}

TEST_F(KeyCommands, CursorKeysPanOrMoveTheSelectionInOneStep)
{
  key(0, KeyCode::Right); // the drawing moves left, as the view goes right
  EXPECT_EQ(e.state.view.FOffset, (TPointF{-50, 0}));
  EXPECT_EQ(e.state.input.FLastMousePos, (TPointF{-50, 0}));

  TSK_Path* line = addLine({0, 0}, {10, 0}, true);
  const size_t steps = e.state.undo.FUndoList.size();
  key(0, KeyCode::Down, true);
  EXPECT_EQ(line->FStartPt, (TPointF{0, 1}));
  EXPECT_EQ(line->FEndPt, (TPointF{10, 1}));
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps + 1);
}

TEST_F(KeyCommands, StitchThicknessStaysWithinOneToFive)
{
  e.state.settings.FOptions.StitchThickness = 4;
  for (int i = 0; i < 3; ++i) StepStitchThickness(e.ctx, 1);
  EXPECT_EQ(e.state.settings.FOptions.StitchThickness, 5.0f);
  for (int i = 0; i < 6; ++i) StepStitchThickness(e.ctx, -1);
  EXPECT_EQ(e.state.settings.FOptions.StitchThickness, 1.0f);
}

TEST_F(KeyCommands, HidingOffsetSupportIsOneStepOnlyWhenAnyWasShown)
{
  auto curve = makeBezier({0, 0}, {0, 10}, {10, 10}, {10, 0}, e.doc().getNextID());
  TSK_Path* raw = curve.get();
  e.doc().add(std::move(curve), 0);
  const size_t steps = e.state.undo.FUndoList.size();
  HideBezierOffsetSupport(e.ctx);
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps);
  raw->FShowBezierOffsetSupport = true;
  key('J');
  EXPECT_FALSE(raw->FShowBezierOffsetSupport);
  EXPECT_EQ(e.state.undo.FUndoList.size(), steps + 1);
}

TEST_F(KeyCommands, ConversionToATemplateRunsOncePerPress)
{
  addLine({0, 0}, {10, 0}, true);
  addLine({10, 0}, {10, 10}, true);
  key(0, KeyCode::F9);
  ASSERT_EQ(e.doc().count(), 1);
  EXPECT_EQ(e.doc().at(0)->FShapeType, TShapeKind::Other);
  e.doc().at(0)->SetSelected(true);
  addLine({20, 0}, {30, 0}, true);
  ConvertToPathOnce(e.ctx, false); // the same press arriving through the action
  EXPECT_EQ(e.doc().count(), 2);
}

TEST_F(KeyCommands, SShowsTheRulerFromTheStickyPointAndHidesItAgain)
{
  e.state.snap.FStickyExists = true;
  e.state.snap.FStickyPoint = {12, 34};
  key('s');
  EXPECT_TRUE(e.state.paint.FShowRuler);
  EXPECT_TRUE(e.state.paint.FRulerFixed);
  EXPECT_EQ(e.state.paint.FRulerRealSt, TPointF(12, 34));
  key('s');
  EXPECT_FALSE(e.state.paint.FShowRuler);
}

TEST_F(KeyCommands, TheDimensionOptionKeysAreLeftToTheWindow)
{
  SelectToolByKey(input, ToolButton::sbDimensionLine);
  KeyPress k;
  k.ch = 'w';
  EXPECT_EQ(FormKeyDown(e.ctx, input, palette, k), KeyCommand::ToggleDimArrowOnly);
  EXPECT_FALSE(e.state.paint.FShowRuler);
}
