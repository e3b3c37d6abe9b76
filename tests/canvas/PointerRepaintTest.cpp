// What a pointer move asks the canvas to repaint. Rules checked:
// - a move with a drawing tool asks for its overlays alone (the preview, the cursor point, the
//   snap rings), with the select tool for the rulers alone;
// - the first step of a shape drag asks for the moved shapes and the marks over the shapes (their
//   intersections went, and hidden marks show), each later step for the moved shapes alone, with
//   exactly the shapes it moved; a step that moves a shape of a group or a circle asks for
//   everything;
// - an end drag likewise: its first step asks for the shapes whose ends follow the pointer, and
//   for the marks where it shows them, each later one for those shapes;
// - the release that ends either drag asks for the same shapes and the marks over the shapes (the
//   intersections were renewed), or for everything where the steps did;
// - panning and a mandala centre change ask for everything;
// - the steps of a drag under way look for no shapes under the pointer.
#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "support/QuietWindowHost.h"
#include "support/ShapeFactory.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace skivora {
namespace {

using test::makeCircle;
using test::makeLine;

class RepaintHost : public test::QuietWindowHost {
public:
  std::map<std::string, int> calls;
  std::vector<std::vector<TSK_Path*>> moved;

  void RefreshCanvas(bool rulersOnly) override { ++calls[rulersOnly ? "rulers" : "everything"]; }
  void RefreshOverlays() override { ++calls["overlays"]; }
  void RefreshMovedShapes(const std::vector<TSK_Path*>& shapes) override
  {
    ++calls["shapes"];
    moved.push_back(shapes);
  }
  void RefreshMovedShapesAndMarks(const std::vector<TSK_Path*>& shapes) override
  {
    ++calls["shapes and marks"];
    moved.push_back(shapes);
  }
};

class PointerRepaintTest : public ::testing::Test {
protected:
  EditorState state;
  LinePalette palette;
  RepaintHost host;
  DocumentInputHost document{state, palette, host};
  CanvasInput input{state, document, host, CanvasFeatures{}};

  void SetUp() override
  {
    state.CreateDocument();
    document.attach(&input);
    state.paint.FShowGrid = false;
    state.paint.FGridTick = 1000.0f;
  }

  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected = false)
  {
    TSK_Path* raw = shape.get();
    state.document.PathList->add(std::move(shape), 0);
    raw->SetSelected(selected);
    document.UpdateIntersectionsOf(*raw);
    input.UpdateSelectionBounds();
    return raw;
  }
  void choose(ToolButton tool)
  {
    input.pressTool(tool);
    input.sbToolsClick(tool);
  }
  MouseEvent event(MouseButton button, TPointF pos) { return {button, {}, pos}; }
  void press(TPointF pos, MouseButton button = MouseButton::Left) { input.MouseDown(event(button, pos)); }
  void move(TPointF pos) { input.MouseMove(event(MouseButton::None, pos)); }
  void release(TPointF pos, MouseButton button = MouseButton::Left) { input.MouseUp(event(button, pos)); }
  TPointF toScreen(TPointF model) const { return input.view().worldToScreen(model); }
  // What the next move to `pos` asks for, by kind.
  std::map<std::string, int> callsOfMove(TPointF pos)
  {
    host.calls.clear();
    host.moved.clear();
    move(pos);
    return host.calls;
  }
  // What the release at `pos` asks for, the rulers aside.
  std::map<std::string, int> callsOfRelease(TPointF pos)
  {
    host.calls.clear();
    host.moved.clear();
    release(pos);
    host.calls.erase("rulers");
    return host.calls;
  }
};

using Calls = std::map<std::string, int>;

TEST_F(PointerRepaintTest, DrawingToolsRepaintTheirOverlaysAloneTheSelectToolTheRulers)
{
  add(makeLine({10, 30}, {70, 30}));
  const TPointF at = toScreen({35, 50});
  choose(ToolButton::sbLine);
  EXPECT_EQ(callsOfMove(at), (Calls{{"overlays", 1}}));
  // Near a snap target: the sticky point changes, still over the shapes.
  EXPECT_EQ(callsOfMove(toScreen({10, 30})), (Calls{{"overlays", 1}}));
  choose(ToolButton::sbSelect);
  move(at);
  EXPECT_EQ(callsOfMove(at + TPointF{4, 3}), (Calls{{"rulers", 1}}));
}

TEST_F(PointerRepaintTest, DragStepsAfterTheFirstRepaintTheMovedShapesAlone)
{
  choose(ToolButton::sbSelect);
  TSK_Path* line = add(makeLine({10, 30}, {70, 30}), true);
  TSK_Path* other = add(makeLine({10, 40}, {70, 40}), true);
  add(makeLine({40, 0}, {40, 60}));
  const TPointF at = toScreen({20, 30});
  move(at);
  press(at);
  EXPECT_EQ(callsOfMove(at + TPointF{3, 1}), (Calls{{"shapes and marks", 1}}));
  ASSERT_TRUE(state.input.FIsShapeDragging);
  for (int step = 2; step < 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(callsOfMove(at + TPointF{3.0f * float(step), 1.0f * float(step)}), (Calls{{"shapes", 1}}));
    ASSERT_EQ(host.moved.size(), 1u);
    EXPECT_EQ(host.moved[0], (std::vector<TSK_Path*>{line, other}));
  }
  EXPECT_EQ(callsOfRelease(at + TPointF{12, 4}), (Calls{{"shapes and marks", 1}}));
  ASSERT_EQ(host.moved.size(), 1u);
  EXPECT_EQ(host.moved[0], (std::vector<TSK_Path*>{line, other}));
  EXPECT_FALSE(state.input.FIsShapeDragging);
}

TEST_F(PointerRepaintTest, EndDragStepsAfterTheFirstRepaintTheShapesWhoseEndsMove)
{
  choose(ToolButton::sbSelect);
  TSK_Path* line = add(makeLine({10, 30}, {70, 30}), true);
  TSK_Path* joined = add(makeLine({70, 30}, {70, 50}), true);
  add(makeLine({40, 0}, {40, 60}));
  const TPointF at = toScreen({70, 30});
  move(at);
  press(at);
  EXPECT_EQ(callsOfMove(at + TPointF{3, 1}), (Calls{{"shapes and marks", 1}}));
  ASSERT_TRUE(state.input.FIsEdgeDragging);
  // Both shapes whose ends follow the pointer, in any order.
  const auto movedAreBoth = [&] {
    if (host.moved.size() != 1u) return false;
    std::vector<TSK_Path*> moved = host.moved[0];
    std::vector<TSK_Path*> both{line, joined};
    std::sort(moved.begin(), moved.end());
    std::sort(both.begin(), both.end());
    return moved == both;
  };
  for (int step = 2; step < 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(callsOfMove(at + TPointF{3.0f * float(step), 1.0f * float(step)}), (Calls{{"shapes", 1}}));
    EXPECT_TRUE(movedAreBoth());
  }
  EXPECT_EQ(callsOfRelease(at + TPointF{12, 4}), (Calls{{"shapes and marks", 1}}));
  EXPECT_TRUE(movedAreBoth());
  EXPECT_FALSE(state.input.FIsEdgeDragging);
}

TEST_F(PointerRepaintTest, TheFirstStepOfADragAsksForTheMarksWhereTheyChange)
{
  const struct {
    const char* name;
    TPointF at;
    bool ends;
    bool marksShown; // as a drag before this one left them
    Calls first;
  } cases[] = {
      {"shape drag, marks shown", {20, 30}, false, true, {{"shapes and marks", 1}}},
      {"shape drag, marks hidden", {20, 30}, false, false, {{"shapes and marks", 1}}},
      {"end drag, marks shown", {70, 30}, true, true, {{"shapes", 1}}},
      {"end drag, marks hidden", {70, 30}, true, false, {{"shapes and marks", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.CreateDocument();
    choose(ToolButton::sbSelect);
    TSK_Path* line = add(makeLine({10, 30}, {70, 30}), true);
    add(makeLine({40, 0}, {40, 60}));
    state.paint.FShow_intersections = c.marksShown;
    const TPointF at = toScreen(c.at);
    move(at);
    press(at);
    EXPECT_EQ(callsOfMove(at + TPointF{3, 1}), c.first);
    ASSERT_EQ(c.ends ? state.input.FIsEdgeDragging : state.input.FIsShapeDragging, true);
    EXPECT_TRUE(state.paint.FShow_intersections);
    ASSERT_EQ(host.moved.size(), 1u);
    EXPECT_EQ(host.moved[0], (std::vector<TSK_Path*>{line}));
    EXPECT_EQ(callsOfMove(at + TPointF{6, 2}), (Calls{{"shapes", 1}}));
    release(at + TPointF{6, 2});
  }
}

TEST_F(PointerRepaintTest, EndDragStepsLookForNoShapesUnderThePointer)
{
  // A look for the shapes under the pointer marks the segment it finds on the nearest shape; a
  // drag under way has no use for it and leaves the crossed line as it was.
  choose(ToolButton::sbSelect);
  add(makeLine({10, 30}, {70, 30}), true);
  TSK_Path* crossed = add(makeLine({90, 10}, {90, 50}));
  const TPointF at = toScreen({70, 30});
  move(at);
  press(at);
  move(at + TPointF{3, 1});
  ASSERT_TRUE(state.input.FIsEdgeDragging);
  crossed->FClickedPathIndex = 0;
  for (const float y : {29.0f, 30.0f, 31.0f}) move(toScreen({90, y}));
  EXPECT_TRUE(state.input.FIsEdgeDragging);
  EXPECT_EQ(crossed->FClickedPathIndex, 0);
  release(toScreen({90, 31}));
}

TEST_F(PointerRepaintTest, DragStepsOfGroupsAndCirclesRepaintEverything)
{
  const struct {
    const char* name;
    bool grouped;
    bool circle;
  } cases[] = {{"grouped line", true, false}, {"circle", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.CreateDocument();
    choose(ToolButton::sbSelect);
    TSK_Path* shape = c.circle ? add(makeCircle({30, 30}, 10), true) : add(makeLine({10, 30}, {70, 30}), true);
    if (c.grouped) shape->FGroupID = 1;
    const TPointF at = toScreen(c.circle ? TPointF{40, 30} : TPointF{20, 30});
    move(at);
    press(at);
    move(at + TPointF{3, 1});
    ASSERT_TRUE(state.input.FIsShapeDragging);
    EXPECT_EQ(callsOfMove(at + TPointF{6, 2}), (Calls{{"everything", 1}}));
    EXPECT_EQ(callsOfRelease(at + TPointF{6, 2}), (Calls{{"everything", 1}}));
  }
}

TEST_F(PointerRepaintTest, PanningAndMandalaCentreChangesRepaintEverything)
{
  choose(ToolButton::sbLine);
  const TPointF at{200, 200};
  move(at);
  press(at, MouseButton::Right);
  EXPECT_EQ(callsOfMove(at + TPointF{10, 5}), (Calls{{"everything", 1}}));
  release(at + TPointF{10, 5}, MouseButton::Right);

  state.mandala.FIsMandalaCenterChangeMode = true;
  EXPECT_EQ(callsOfMove(at + TPointF{20, 5}), (Calls{{"everything", 1}}));
}

} // namespace
} // namespace skivora
