// Drawing with the mouse through the canvas input: clicks on the canvas go through the click
// dispatch to the drawing tools, which make a line, a rectangle, a circle, an ellipse, an arc
// and a Bézier curve; each drawing is one undo step, and undoing them all empties the drawing.
// A drag's step stores only what changed, also the holes F6 relinked between steps.
#include "ToolTestSupport.h"
#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeRecord.h"
#include "support/ShapeFactory.h"
#include "tools/DrawingToolActions.h"
#include "tools/StitchSimulationCommands.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

class MouseDrawing : public ::testing::Test {
protected:
  TestEditor e;
  LinePalette palette;
  UndoingWindowHost host{e.ctx};
  DocumentInputHost document{e.state, palette, host};
  DrawingToolOptions options;
  DrawingToolActions tools{e.ctx, [this] { return options; }};
  CanvasInput input{e.state, document, host, CanvasFeatures{.drawing = &tools}};

  void SetUp() override
  {
    document.attach(&input);
    e.state.paint.FShowGrid = false;
    e.state.paint.FGridTick = 1000.0f;
    TakeUndoSnapshot(e.ctx);
  }
  void choose(ToolButton tool)
  {
    input.pressTool(tool);
    input.sbToolsClick(tool);
  }
  // A click at a model point (10 pixels per millimetre, no offset).
  void click(TPointF mm, ShiftState shift = {})
  {
    const TPointF px = mm * 10.0f;
    input.MouseDown({MouseButton::Left, shift, px});
    input.MouseUp({MouseButton::Left, shift, px});
  }
  TSK_Path* last() { return e.doc().count() ? e.doc().at(e.doc().count() - 1) : nullptr; }
};

} // namespace

TEST_F(MouseDrawing, EveryToolDrawsAndEachDrawingUndoesAsOneStep)
{
  choose(ToolButton::sbLine);
  click({1, 1});
  click({11, 1});
  ASSERT_EQ(e.doc().count(), 1);
  EXPECT_EQ(last()->FShapeType, TShapeKind::Line);
  EXPECT_EQ(last()->FEndPt, TPointF(11, 1));

  choose(ToolButton::sbRect);
  click({20, 20});
  click({30, 25});
  ASSERT_EQ(e.doc().count(), 5);

  choose(ToolButton::sbCircle);
  click({50, 20});
  click({55, 20}, ShiftState{true});
  ASSERT_EQ(e.doc().count(), 6);
  EXPECT_EQ(last()->FShapeType, TShapeKind::Ellipse);
  EXPECT_FLOAT_EQ(last()->FWidth, 10.0f);

  choose(ToolButton::sbArc);
  options.arcMode = ArcToolMode::HalfMoon;
  click({5, 40});
  click({15, 40});
  click({10, 45});
  ASSERT_EQ(e.doc().count(), 7);
  EXPECT_EQ(last()->FShapeType, TShapeKind::Arc);

  choose(ToolButton::sbBezier);
  click({30, 40});
  click({30, 50});
  click({40, 50});
  click({40, 40});
  ASSERT_EQ(e.doc().count(), 8);
  EXPECT_EQ(last()->FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(last()->FBezierCp1, TPointF(30, 50));

  EXPECT_EQ(e.state.undo.FUndoList.size(), 6u) << "the start plus one step per drawing";
  const int expected[] = {7, 6, 5, 1, 0};
  for (int count : expected) {
    ASSERT_TRUE(UndoLastChange(e.ctx));
    EXPECT_EQ(e.doc().count(), count);
  }
  EXPECT_FALSE(UndoLastChange(e.ctx));
  ASSERT_TRUE(RedoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 1);
}

TEST_F(MouseDrawing, SecondClickOnTheFirstPointIsIgnored)
{
  choose(ToolButton::sbLine);
  click({1, 1});
  click({1, 1});
  EXPECT_EQ(e.doc().count(), 0);
  EXPECT_EQ(e.state.input.Clicked_Points.size(), 1u);
  click({2, 1});
  EXPECT_EQ(e.doc().count(), 1);
}

TEST_F(MouseDrawing, EllipseOfFourBeziersIsOneStep)
{
  choose(ToolButton::sbCircle);
  click({50, 50});
  click({53, 54});
  EXPECT_EQ(e.doc().count(), 4);
  EXPECT_EQ(e.state.undo.FUndoList.size(), 2u);
}

// A drag of a whole line and a drag of a line's end each end in a step that names the lines heard
// of since the step before and shares the other lines' stored copies; undo puts each back.
TEST_F(MouseDrawing, DragReleasesStoreOnlyWhatChanged)
{
  choose(ToolButton::sbLine);
  for (float y : {10.0f, 30.0f, 50.0f}) {
    click({10, y});
    click({40, y});
  }
  ASSERT_EQ(e.doc().count(), 3);
  TSK_Path& middle = *e.doc().at(1);
  choose(ToolButton::sbSelect);
  const auto drag = [&](TPointF fromMm, TPointF toMm) {
    input.MouseDown({MouseButton::Left, {}, fromMm * 10.0f});
    // The drag starts where the pointer first moves, a pixel off the press.
    input.MouseMove({MouseButton::None, {}, fromMm * 10.0f + TPointF(1, 1)});
    input.MouseMove({MouseButton::None, {}, toMm * 10.0f});
    input.MouseUp({MouseButton::Left, {}, toMm * 10.0f});
  };
  const auto expectStored = [&](const UndoSnapshot& before, std::vector<TSK_Path*> changed, const char* what) {
    const StepChanges& step = e.state.undo.FLastStep;
    EXPECT_TRUE(step.known) << what;
    std::vector<TSK_Path*> named = step.changed;
    std::sort(named.begin(), named.end());
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(named, changed) << what;
    const UndoSnapshot& after = *e.state.undo.FUndoList.back();
    for (size_t j = 0; j < 3; ++j) {
      const bool same = std::find(changed.begin(), changed.end(), e.doc().at(int(j))) == changed.end();
      EXPECT_EQ(after.shapes[j] == before.shapes[j], same) << what << ", shape " << j;
    }
  };

  // The click selects the middle line and lets go of the last one drawn.
  click({25, 30});
  ASSERT_TRUE(middle.FSelected);
  const size_t steps = e.state.undo.FUndoList.size();
  const UndoSnapshot* beforeMove = e.state.undo.FUndoList.back().get();
  drag({25, 30}, {25, 34});
  ASSERT_EQ(e.state.undo.FUndoList.size(), steps + 1) << "the move is one step";
  EXPECT_EQ(middle.FStartPt, TPointF(10, 34));
  expectStored(*beforeMove, {&middle, e.doc().at(2)}, "move");

  const UndoSnapshot* beforeEnd = e.state.undo.FUndoList.back().get();
  drag({40, 34}, {45, 36});
  ASSERT_EQ(e.state.undo.FUndoList.size(), steps + 2) << "the end drag is one step";
  EXPECT_EQ(middle.FEndPt, TPointF(45, 36));
  EXPECT_EQ(middle.FStartPt, TPointF(10, 34));
  expectStored(*beforeEnd, {&middle}, "end drag");

  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().at(1)->FEndPt, TPointF(40, 34));
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().at(1)->FStartPt, TPointF(10, 30));
  EXPECT_EQ(e.doc().at(1)->FEndPt, TPointF(40, 30));
}

// F6 mends a broken stitch order without an undo step; turned off again, it leaves no repair to
// the next step. The end drag after it ends in a step that looks only at the shapes heard of
// since the step before: the holes F6 relinked are among them, so the step stores the new links
// (and a build with assertions, which compares every shape after such a step, goes on).
TEST_F(MouseDrawing, AStepAfterF6OnAndOffStoresTheLinksF6Made)
{
  e.doc().add(makeLine({0, 0}, {50, 0}, e.doc().getNextID()), 0);
  std::vector<TSK_Path*> holes;
  for (int i = 0; i < 10; ++i) {
    auto hole = makeHole({2.0f + 4.0f * float(i), 0}, e.doc().getNextID());
    holes.push_back(hole.get());
    e.doc().add(std::move(hole), 0);
  }
  TakeUndoSnapshot(e.ctx);
  choose(ToolButton::sbLine);
  click({10, 30});
  click({40, 30});
  TSK_Path& dragged = *last();
  choose(ToolButton::sbSelect);
  click({25, 30});
  ASSERT_TRUE(dragged.FSelected);

  const auto walk = [&] {
    ShowHideStitchingSimulator(e.ctx);
    e.state.input.FStopwatchDict["F6"] -= 1000; // a second press, not the key's repeat
    ShowHideStitchingSimulator(e.ctx);
    input.MouseDown({MouseButton::Left, {}, TPointF(40, 30) * 10.0f});
    input.MouseMove({MouseButton::None, {}, TPointF(40, 30) * 10.0f + TPointF(1, 1)});
    input.MouseMove({MouseButton::None, {}, TPointF(45, 36) * 10.0f});
    input.MouseUp({MouseButton::Left, {}, TPointF(45, 36) * 10.0f});
  };
#ifndef NDEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        walk();
        std::_Exit(0); // no leak check at exit: the walk's objects are still held
      },
      ::testing::ExitedWithCode(0), "");
  if (HasFailure()) return; // the check stopped the walk: the same walk here would stop the tests
#endif
  const size_t steps = e.state.undo.FUndoList.size();
  walk();
  ASSERT_FALSE(e.state.settings.FOptions.ShowStitchPattern);
  ASSERT_EQ(e.state.undo.FUndoList.size(), steps + 1) << "the end drag is one step";
  EXPECT_EQ(dragged.FEndPt, TPointF(45, 36));
  EXPECT_TRUE(e.state.undo.FLastStep.known) << "a step of what was heard";
  int linked = 0;
  const UndoSnapshot& stored = *e.state.undo.FUndoList.back();
  for (int j = 0; j < e.doc().count(); ++j) {
    const TSK_Path& live = *e.doc()[j];
    EXPECT_TRUE(SameShapeRecord(live, *stored.at(j))) << "shape " << j;
    if (isKind(live, TShapeKind::StitchHole) && live.FNextStitchID >= 0) ++linked;
  }
  EXPECT_EQ(linked, 9) << "F6 linked the ten holes along the line";
}
