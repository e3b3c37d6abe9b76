// The canvas input state machine driven by synthetic events over a real drawing:
// - wheel zoom by 2^(d/500) about the pointer, clamped to 0.5..200; a sideways scroll (no
//   vertical part) does nothing; Shift and Shift+Alt pan, Ctrl turns, Ctrl+Shift scales;
// - pinch and pan gestures;
// - an arc end dragged snaps its sweep to multiples of 5 (within 1 degree) or to whole degrees
//   (within 0.1), not with Ctrl; a line end dragged with Shift keeps the direction; ends let go
//   together (a corner of two selected lines) are one undo step;
// - a rubber band selects exactly the shapes inside it, shows the angle of the lines it selected
//   and repaints the canvas with them; a press and release on one pixel is a click, never a band
//   or a move;
// - a shape move with Shift keeps to the axis travelled further and takes back the other; only a
//   press on the selection moves it: a drag begun beside it never does, with any tool;
// - a move that returns to its press point is a click and gives back the intersections;
// - right and middle drags pan, a middle click deletes, a double click swallows its release;
// - click dispatch to the tools and the tool switch's flags;
// - a lone snap target (a template's corner) right under the pointer hands its snapped point to
//   the sticky point at the move itself, and the pointer is taken onto it; not with Ctrl, nor a
//   few pixels off.
#include "canvas/CanvasInput.h"

#include "canvas/DocumentInputHost.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "support/QuietWindowHost.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace skivora {
namespace {

using test::makeArc;
using test::makeCircle;
using test::makeLine;

// The window with the wheel transforms, the single edits and the mandala tool, recording what
// the tests watch.
class RecordingHost : public test::QuietWindowHost,
                      public TransformCommands,
                      public ShapeEditCommands,
                      public MandalaDrawing {
public:
  // Counts by name what the input asked of the window. Reading a name through operator[] inserts
  // it with 0, so a test can check that "delete" was not asked for without setting anything up;
  // clear() restarts every count at once.
  std::map<std::string, int> calls;
  // Turns and scalings share this list: degrees from RotateSelectedShapes, the x factor from
  // ScaleSelectedShapes. A test that does both has to clear it in between to tell a turn by 1.0
  // from a factor.
  std::vector<float> rotations;
  // Range labels and the names of tabs brought to the front go in here in the order they came, so
  // back() is whichever of the two was shown last.
  std::vector<std::string> labels;
  std::vector<SelectionMenuRequest> menus;

  // Offers this one object as three separate command sets beside the tools passed in. These are
  // plain pointers to the host and the tools, so both have to outlive the CanvasInput that
  // receives them.
  CanvasFeatures features(DrawingToolClicks* drawing)
  {
    CanvasFeatures f;
    f.drawing = drawing;
    f.transform = this;
    f.edits = this;
    f.mandala = this;
    return f;
  }

  // A refresh of the rulers alone is counted apart, so a check on "repaint" counts full canvas
  // repaints and is not disturbed by ruler updates.
  void RefreshCanvas(bool rulersOnly) override { ++calls[rulersOnly ? "rulers" : "repaint"]; }
  void TakeUndoSnapshot() override { ++calls["snapshot"]; }
  // Shares the key with TakeUndoSnapshot: a test that expects one "snapshot" bounds the sum of
  // both kinds, and so the number of undo steps an action makes.
  void TakeHeardUndoSnapshot() override { ++calls["snapshot"]; }
  void FlushPendingSnapshot() override { ++calls["flush"]; }
  void ShowRangeLabel(const std::string& text) override { labels.push_back(text); }
  void ShowSelectionMenu(const SelectionMenuRequest& request) override { menus.push_back(request); }
  void ShowTopTab(const std::string& name) override { labels.push_back(name); }
  void ShowLineAngleInfo() override { ++calls["lineAngle"]; }

  void RotateSelectedShapes(float degrees) override { rotations.push_back(degrees); }
  // The y factor is dropped here, so the tests see the x factor alone.
  void ScaleSelectedShapes(float sx, float) override { rotations.push_back(sx); }

  // Counts the request and leaves the document as it is; a test cannot expect the shapes to be
  // gone afterwards.
  void DeleteSelectedShapes() override { ++calls["delete"]; }
  void StepSelectedThickness(int) override {}
  void MakeOpponentHandleSymmetric() override {}
  void ActivateLayerOfShapeUnderPointer() override {}
  void MirrorSymmetryTargets(TSK_Path&) override {}

  void CenterViewOnMandala() override { ++calls["centreMandala"]; }
  void AddMandalaLine(TPointF, TPointF) override {}
  void AddMandalaLines(TPointF, TPointF) override {}
  void AddMandalaBezier(TPointF, TPointF, TPointF, TPointF, const TSK_Path*) override {}
  void AddMandalaEllipse(const TSK_Path&) override {}
  void AddMandalaArc(const TSK_Path&, bool) override {}
  void UpdateMandalaCopies(TSK_Path&, bool) override {}
  void ShowMandalaOf(const TSK_Path&) override {}
  // With the switch reported off and the drawing calls empty, no mandala copies appear among the
  // shapes a test counts.
  bool IsMandalaSwitchOn() const override { return false; }
  void SetMandalaSwitch(bool) override {}
  void MandalaTemplateBoxLoseFocus() override {}
  bool MandalaTemplateBoxFocused() const override { return false; }
  void MandalaTemplateBoxChanged() override {}
};

// Tools that record their clicks the way the line tool keeps its picked points.
class RecordingTools : public DrawingToolClicks {
public:
  explicit RecordingTools(EditorState& state) : m_state(state) {}
  // Keeps the accepted points apart from the shared state: a tool switch empties Clicked_Points
  // but not this list, so a test can still read what was placed.
  std::vector<TPointF> linePoints;
  void AddLineOrRectPoint(TPointF p, bool, const ToolClickFlags&) override
  {
    linePoints.push_back(p);
    // The point also goes into the shared input state, as a pending click of the tool, so that the
    // input code finds the same state after a click as it would with a tool that collects points.
    m_state.input.Clicked_Points.push_back(p);
  }
  void AddBezierPoint(TPointF, const ToolClickFlags&) override {}
  CreatedShapes AddCircle(TPointF, const ToolClickFlags&) override { return {}; }
  CreatedShapes AddArcPoint(TPointF, const ToolClickFlags&) override { return {}; }
  bool IsLineHorizontalMode() const override { return false; }
  // Hands the dragged point back unchanged, so any snapping or constraint a test sees comes from
  // the input code and not from the tool.
  TPointF ConstrainDragPoint(TPointF, TPointF p) override { return p; }

private:
  EditorState& m_state;
};

class CanvasInputTest : public ::testing::Test {
protected:
  // The order of these members matters: each later one is built from references to earlier ones,
  // and C++ constructs in order of declaration and destroys in reverse. Moving input above
  // document, host or tools would hand it references to objects not yet built.
  EditorState state;
  LinePalette palette;
  RecordingHost host;
  // The document host and the input refer to each other, so the host is built first without the
  // input and gets it in SetUp through attach.
  DocumentInputHost document{state, palette, host};
  RecordingTools tools{state};
  CanvasInput input{state, document, host, host.features(&tools)};

  void SetUp() override
  {
    // Has to come before anything touches state.document.PathList, which add() and many tests
    // dereference without a check.
    state.CreateDocument();
    document.attach(&input);
    // No grid nodes within reach of the pointer: the tests place points exactly.
    state.paint.FShowGrid = false;
    // The tick is in millimetres: at the 10 px/mm the tests start with, nodes would lie 10000
    // pixels apart. The sticky point test with the template's corner needs a grid and sets both
    // values back.
    state.paint.FGridTick = 1000.0f;
  }

  // Puts a shape on layer 0 as a finished part of the drawing, with its crossings recorded and the
  // selection's bounds current, and counts no snapshot. The document owns the shape; the returned
  // pointer is good until the shape is taken out, for instance by clearAll.
  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected = false)
  {
    // Taken before the move below, after which the unique_ptr is empty.
    TSK_Path* raw = shape.get();
    state.document.PathList->add(std::move(shape), 0);
    raw->SetSelected(selected);
    document.UpdateIntersectionsOf(*raw);
    // Comes after SetSelected, because the bounds are those of the selected shapes; computed
    // earlier they would leave this shape out.
    input.UpdateSelectionBounds();
    return raw;
  }

  // Does the two steps of a click on a tool button: the button goes down, then the click handler
  // runs with that button as its sender. A switch by key differs in the second step, where the
  // sender is nullopt.
  void choose(ToolButton tool)
  {
    input.pressTool(tool);
    input.sbToolsClick(tool);
  }

  MouseEvent event(MouseButton button, TPointF pos, ShiftState shift = {}) { return {button, shift, pos}; }
  void press(TPointF pos, ShiftState shift = {}, MouseButton button = MouseButton::Left)
  {
    input.MouseDown(event(button, pos, shift));
  }
  // A move carries no button, even in the middle of a drag, so the input has to remember from the
  // press which button is down.
  void move(TPointF pos, ShiftState shift = {}) { input.MouseMove(event(MouseButton::None, pos, shift)); }
  void release(TPointF pos, ShiftState shift = {}, MouseButton button = MouseButton::Left)
  {
    input.MouseUp(event(button, pos, shift));
  }
  // The default position is well inside the canvas; a zoom about it also changes the offset, which
  // matters to a test that computed screen points beforehand.
  void wheel(int delta, ShiftState shift = {}, TPointF pos = {400.0f, 300.0f})
  {
    input.MouseWheel({delta, shift, pos});
  }
  // Uses the view as it is at the call. A screen point kept across a zoom or a pan no longer lies
  // on the same model point and has to be computed again.
  TPointF toScreen(TPointF model) const { return input.view().worldToScreen(model); }
};

ShiftState withShift()
{
  ShiftState s;
  s.shift = true;
  return s;
}
ShiftState withCtrl()
{
  ShiftState s;
  s.ctrl = true;
  return s;
}

// The tolerance applies to x and y separately, not to the distance between the points, and is in
// the unit of the points passed: pixels for screen points, millimetres for model points.
void expectNear(TPointF actual, TPointF expected, float tolerance)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

// ---- wheel ----

TEST_F(CanvasInputTest, OneNotchDownZoomsOutByAbout0847AboutThePointer)
{
  state.view.FScale = {10.0f, 10.0f};
  state.view.FOffset = {0.0f, 0.0f};
  const TPointF pointer{400.0f, 300.0f};
  // The model point under the pointer, (40, 30) at 10 px/mm and no offset. Zooming about the
  // pointer means that it maps to the same pixel afterwards.
  const TPointF modelBefore = input.ScreenToWorld(pointer);
  wheel(-120, {}, pointer);
  EXPECT_NEAR(state.view.FScale.x / 10.0f, 0.847, 0.0005);
  // 2^(-120/500) = 2^-0.24 = 0.8467, so the scale goes from 10 to about 8.467. This check is
  // tighter than the one above and pins the formula, not just the rounded factor.
  EXPECT_NEAR(state.view.FScale.x, 10.0 * std::exp2(-0.24), 1e-4);
  EXPECT_EQ(state.view.FScale.x, state.view.FScale.y);
  expectNear(input.view().worldToScreen(modelBefore), pointer, 0.02f);
  EXPECT_EQ(host.calls["repaint"], 1);
}

TEST_F(CanvasInputTest, WheelZoomNeverLeavesHalfToTwoHundred)
{
  // The first notch gives 0.6 * 0.847 = 0.508, still inside the range; the second would give 0.43
  // and is held at 0.5. The limit is stored exactly, so the checks can compare without a
  // tolerance.
  state.view.FScale = {0.6f, 0.6f};
  for (int i = 0; i < 5; ++i) wheel(-120);
  EXPECT_EQ(state.view.FScale.x, 0.5f);
  EXPECT_EQ(state.view.FScale.y, 0.5f);
  wheel(-120);
  EXPECT_EQ(state.view.FScale.x, 0.5f);

  // One notch up multiplies by 2^0.24 = 1.181, and 190 * 1.181 = 224 is already past the limit;
  // the other two notches show that the scale stays there.
  state.view.FScale = {190.0f, 190.0f};
  for (int i = 0; i < 3; ++i) wheel(120);
  EXPECT_EQ(state.view.FScale.x, 200.0f);
  EXPECT_EQ(state.view.FScale.y, 200.0f);
}

TEST_F(CanvasInputTest, SidewaysScrollWithoutVerticalPartDoesNothing)
{
  // Something has to be selected, or the Ctrl wheel would have nothing to turn and the empty list
  // of rotations would prove nothing.
  add(makeLine({0, 0}, {10, 0}), true);
  const TPointF scale = state.view.FScale;
  const TPointF offset = state.view.FOffset;
  // The three key states stand for the three uses of the wheel tried here: zoom, turn and sideways
  // pan. A delta of 0 must not be taken for a step in either direction in any of them.
  for (ShiftState keys : {ShiftState{}, withCtrl(), withShift()}) wheel(0, keys);
  EXPECT_EQ(state.view.FScale, scale);
  EXPECT_EQ(state.view.FOffset, offset);
  EXPECT_TRUE(host.rotations.empty());
  EXPECT_EQ(state.undo.FRequireSnapshotRotate, 0);
  EXPECT_EQ(host.calls["repaint"], 0);
}

TEST_F(CanvasInputTest, ShiftWheelPansSidewaysAndShiftAltUpDownReversedBySetting)
{
  struct Case {
    bool alt;
    bool reversed;
    int delta;
    TPointF expectedOffset;
  };
  // A pan step is half the delta, cut toward zero: 120 gives 60, and -121 gives -60, where an
  // exact half would be -60.5 and rounding down -61. Shift alone moves x with the sign of the
  // delta, Alt added moves y against it, and the setting flips either sign.
  const Case cases[] = {
      {false, false, 120, {60.0f, 0.0f}}, {false, false, -121, {-60.0f, 0.0f}}, {true, false, 120, {0.0f, -60.0f}},
      {true, false, -121, {0.0f, 60.0f}}, {false, true, 120, {-60.0f, 0.0f}},   {true, true, 120, {0.0f, 60.0f}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n++);
    // Pans add to the offset, so each case has to start from zero for its expected value to hold.
    state.view.FOffset = {0.0f, 0.0f};
    state.settings.FOptions.ReverseMouseWheelZoomDirection = c.reversed;
    ShiftState keys = withShift();
    keys.alt = c.alt;
    wheel(c.delta, keys);
    EXPECT_EQ(state.view.FOffset, c.expectedOffset);
    EXPECT_EQ(state.view.FScale.x, 10.0f);
  }
}

TEST_F(CanvasInputTest, CtrlWheelTurnsTheSelectionAndOwesOneSnapshotUntilThePress)
{
  add(makeLine({0, 0}, {10, 0}), true);
  for (int i = 0; i < 5; ++i) wheel(-120, withCtrl());
  // Each notch down turns by +1 degree in a call of its own, while the undo snapshot is only noted
  // as owed: five notches raise the counter to 5 and flush nothing.
  EXPECT_EQ(host.rotations, std::vector<float>(5, 1.0f));
  EXPECT_EQ(state.undo.FRequireSnapshotRotate, 5);
  EXPECT_EQ(host.calls["flush"], 0);
  // The point (70, 50) in the model is far from the line, so this is a plain press on empty
  // canvas; being a press is enough to settle the owed snapshot, before a new action can mix with
  // the turn.
  press({700, 500});
  EXPECT_EQ(host.calls["flush"], 1);

  // The scale factors that follow land in the same list as the turns.
  host.rotations.clear();
  ShiftState both = withCtrl();
  both.shift = true;
  wheel(120, both);
  wheel(-120, both);
  EXPECT_EQ(host.rotations, (std::vector<float>{1.01f, 0.99f}));
}

TEST_F(CanvasInputTest, WithoutTheTransformCommandsTheCtrlWheelOwesNoSnapshot)
{
  // Only the tools are named, so the other command sets keep their defaults and the input has no
  // one to turn or scale for it.
  input.setFeatures(CanvasFeatures{.drawing = &tools});
  add(makeLine({0, 0}, {10, 0}), true);
  ShiftState both = withCtrl();
  wheel(-120, both);
  both.shift = true;
  wheel(120, both);
  EXPECT_TRUE(host.rotations.empty());
  // The counters must stay at 0: a snapshot owed for a turn that was not carried out would become
  // an undo step that changes nothing.
  EXPECT_EQ(state.undo.FRequireSnapshotRotate, 0);
  EXPECT_EQ(state.undo.FRequireSnapshotScale, 0);
  // The Ctrl wheel does not fall back to zooming when the commands are missing.
  EXPECT_EQ(state.view.FScale.x, 10.0f);
}

TEST_F(CanvasInputTest, ShiftWheelOnOneTexturedShapeScalesItsTextureInsteadOfPanning)
{
  TSK_Path* shape = add(makeCircle({10, 10}, 5), true);
  // A catalog id is what makes the circle count as textured; with exactly one such shape selected
  // the Shift wheel goes to its texture.
  shape->FCatalogGUID = "{12345678-1234-1234-1234-123456789012}";
  wheel(120, withShift());
  // One notch adds 0.006 to the x scale, and Shift alone leaves y as it was. The view offset
  // checked below shows that the same notch did not pan as well.
  EXPECT_NEAR(shape->FCatalogScale.x, 1.006f, 1e-6);
  EXPECT_EQ(shape->FCatalogScale.y, 1.0f);
  EXPECT_EQ(state.view.FOffset, (TPointF{0.0f, 0.0f}));
  EXPECT_EQ(state.undo.FRequireSnapshotScale, 1);
}

TEST_F(CanvasInputTest, WheelZoomOfATextureStopsAtTheSmallestScale)
{
  TSK_Path* shape = add(makeCircle({10, 10}, 5), true);
  shape->FCatalogGUID = "{12345678-1234-1234-1234-123456789012}";
  // A step is a fixed 0.006 and not a ratio. For x, 0.052 - 0.006 = 0.046 falls below the smallest
  // scale and is held at 0.05; y has room and takes all three steps, 2.0 - 3 * 0.006 = 1.982. Each
  // axis is limited on its own.
  shape->FCatalogScale = {0.052f, 2.0f};
  ShiftState both = withShift();
  both.ctrl = true;
  for (int i = 0; i < 3; ++i) wheel(-120, both);
  EXPECT_EQ(shape->FCatalogScale.x, 0.05f);
  EXPECT_NEAR(shape->FCatalogScale.y, 1.982f, 1e-5);
}

TEST_F(CanvasInputTest, WheelOutsideTheCanvasZoomsAboutTheLastPointerPosition)
{
  // Leaves a last known pointer position for the wheel event below, whose own position has a
  // negative x and so lies off the canvas.
  move({200.0f, 100.0f});
  const TPointF model = input.ScreenToWorld({200.0f, 100.0f});
  wheel(120, {}, {-5.0f, 900.0f});
  expectNear(input.view().worldToScreen(model), {200.0f, 100.0f}, 0.02f);
}

// ---- gestures ----

TEST_F(CanvasInputTest, PinchZoomsByTheSpreadRatioWithinTheLimitsAndPanMovesTheView)
{
  const TPointF at{300.0f, 200.0f};
  const TPointF model = input.ScreenToWorld(at);
  // The two flags mark the first and the last event of a gesture. The first one only records the
  // spread of 100 to compare with, so the scale is still 10 afterwards.
  EXPECT_TRUE(input.Gesture({GestureKind::Zoom, true, false, at, 100.0f}));
  EXPECT_EQ(state.view.FScale.x, 10.0f);
  // The spread grows from 100 to 150, a ratio of 1.5, which takes the scale from 10 to 15 about
  // the gesture's centre.
  input.Gesture({GestureKind::Zoom, false, false, at, 150.0f});
  EXPECT_NEAR(state.view.FScale.x, 15.0f, 1e-4);
  expectNear(input.view().worldToScreen(model), at, 0.02f);
  // A thousandfold spread is held at the upper limit of 200, the same as for the wheel. The last
  // event also resets the stored spread to 0, so the next pinch cannot be measured against this
  // one.
  input.Gesture({GestureKind::Zoom, false, true, at, 150000.0f});
  EXPECT_EQ(state.view.FScale.x, 200.0f);
  EXPECT_EQ(state.input.FGestureLastZoomDistance, 0.0f);

  state.view.FOffset = {0.0f, 0.0f};
  // As with the pinch, the first event gives just the reference point. The travel is then (30, 20)
  // and (10, 0), together (40, 20): the movement that arrives with the closing event counts too.
  EXPECT_TRUE(input.Gesture({GestureKind::Pan, true, false, {10.0f, 10.0f}, 0.0f}));
  input.Gesture({GestureKind::Pan, false, false, {40.0f, 30.0f}, 0.0f});
  input.Gesture({GestureKind::Pan, false, true, {50.0f, 30.0f}, 0.0f});
  EXPECT_EQ(state.view.FOffset, (TPointF{40.0f, 20.0f}));
  // A gesture the input has no use for is reported as not handled.
  EXPECT_FALSE(input.Gesture({GestureKind::Other, false, false, {}, 0.0f}));
}

// ---- arc end drag ----

struct ArcCase {
  float dragTo; // degrees of the dragged end about the centre
  bool ctrl;
  // The arcs in these cases start at 0 degrees, so the sweep and the angle of the dragged end are
  // the same number, and one value serves for both checks.
  float expectedSweep;
};

class ArcSweepSnap : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcSweepSnap, EndStaysOnTheCircleAndTheSweepSnaps)
{
  const ArcCase c = GetParam();
  auto arc = makeArc({0, 0}, 10, 0, 60);
  const double a = c.dragTo * M_PI / 180.0;
  // Goes in as the pointer's position and comes back as the arc's new end: DraggedArcSweep changes
  // it in place, pulling it from radius 10.3 to 10 and turning it to the snapped angle.
  TPointF q{float(10.3 * std::cos(a)), float(10.3 * std::sin(a))}; // off the circle
  // The second argument is the end that stays put, and the first flag tells whether the start is
  // the one being dragged; here it is the end.
  const float sweep = DraggedArcSweep(*arc, arc->FStartPt, q, false, c.ctrl);
  EXPECT_NEAR(sweep, c.expectedSweep, 0.01);
  EXPECT_NEAR(q.length(), 10.0, 1e-3);
  EXPECT_NEAR(std::atan2(q.y, q.x) * 180.0 / M_PI, c.expectedSweep, 0.01);
}

// Multiples of 5 catch within 1 degree: 89.4 is 0.6 from 90, 40.5 is 0.5 from 40. Whole degrees
// catch within 0.1: 87.95 goes to 88 and 42.05 to 42. The values 87.3 and 42.5 are out of reach of
// both and stay, as does 89.4 with Ctrl.
INSTANTIATE_TEST_SUITE_P(CanvasInput, ArcSweepSnap,
                         ::testing::Values(ArcCase{87.3f, false, 87.3f}, ArcCase{89.4f, false, 90.0f},
                                           ArcCase{87.95f, false, 88.0f}, ArcCase{89.4f, true, 89.4f},
                                           ArcCase{40.5f, false, 40.0f}, ArcCase{42.05f, false, 42.0f},
                                           ArcCase{42.5f, false, 42.5f}));

TEST(DraggedArcSweepTest, KeepsTheSignOfTheArcsSweep)
{
  // The sweep runs from (10, 0) the negative way, so a pointer at +90 degrees is reached after
  // -270. Taking the short way to +90 would flip the arc to its other side.
  auto arc = makeArc({0, 0}, 10, 0, -60);
  TPointF q{0.0f, 10.0f}; // +90 degrees, the far way round for a negative sweep
  EXPECT_NEAR(DraggedArcSweep(*arc, arc->FStartPt, q, false, false), -270.0f, 1e-3);
  // The start dragged while the end stays: the sweep is measured from the start.
  auto forward = makeArc({0, 0}, 10, 0, 60);
  // This start lies at about -0.28 degrees and the fixed end at 60, which makes a sweep of 60.28;
  // that is within 1 degree of 60 and snaps to it.
  TPointF s{10.3f, -0.05f};
  EXPECT_NEAR(DraggedArcSweep(*forward, forward->FEndPt, s, true, false), 60.0f, 1e-3);
}

TEST_F(CanvasInputTest, DraggingAnArcEndWithTheMouseSnapsItsSweep)
{
  for (const ArcCase c : {ArcCase{89.4f, false, 90.0f}, ArcCase{87.95f, false, 88.0f}}) {
    SCOPED_TRACE(c.dragTo);
    state.document.PathList->clearAll();
    // Intersection records point at their shapes, so records left from the previous round would
    // name shapes that are no longer in the list.
    state.document.FIntersections.Clear();
    host.calls.clear();
    choose(ToolButton::sbSelect);
    TSK_Path* arc = add(makeArc({50, 50}, 20, 0, 60), true);
    const TPointF end = toScreen(arc->FEndPt);
    // The end is hovered before it is pressed: the move finds it as the sticky point, which is
    // what the press then takes hold of.
    move(end);
    ASSERT_TRUE(state.snap.FStickyExists);
    press(end);
    // One pixel of travel is enough to turn the press into an end drag. The assertion makes sure
    // of the mode before the real travel, so a failure there is not mistaken for wrong snapping.
    move(end + TPointF{1.0f, 0.0f});
    ASSERT_TRUE(state.input.FIsEdgeDragging);
    const double a = c.dragTo * M_PI / 180.0;
    const TPointF target = toScreen({float(50 + 20 * std::cos(a)), float(50 + 20 * std::sin(a))});
    move(target);
    release(target);
    EXPECT_FALSE(state.input.FIsEdgeDragging);
    EXPECT_NEAR(arc->FSweepAngle, c.expectedSweep, 0.01);
    // The end has to lie at the snapped angle and not where the pointer was let go: for a drag to
    // 89.4 degrees that is 90, the point (50, 70). The start stays at (70, 50).
    const double b = c.expectedSweep * M_PI / 180.0;
    expectNear(arc->FEndPt, {float(50 + 20 * std::cos(b)), float(50 + 20 * std::sin(b))}, 1e-3f);
    expectNear(arc->FStartPt, {70.0f, 50.0f}, 1e-4f);
    EXPECT_EQ(host.calls["snapshot"], 1);
  }
}

TEST_F(CanvasInputTest, LineEndDraggedWithShiftKeepsTheDirection)
{
  choose(ToolButton::sbSelect);
  TSK_Path* line = add(makeLine({10, 10}, {30, 10}), true);
  const TPointF end = toScreen(line->FEndPt);
  move(end);
  press(end);
  move(end + TPointF{1.0f, 0.0f}, withShift());
  ASSERT_TRUE(state.input.FIsEdgeDragging);
  // In millimetres the pointer goes to (40, 17), which is (30, 7) from the fixed start. Its
  // distance, sqrt(949) = 30.81, becomes the new length, and the end lands at (40.81, 10). This is
  // not a projection, which would give x = 40.
  const TPointF target = end + TPointF{100.0f, 70.0f};
  move(target, withShift());
  release(target, withShift());
  expectNear(line->FStartPt, {10.0f, 10.0f}, 1e-5f);
  // As long as the pointer is far from the fixed start, along the old direction.
  expectNear(line->FEndPt, {float(10.0 + std::sqrt(30.0 * 30.0 + 7.0 * 7.0)), 10.0f}, 1e-3f);
}

TEST_F(CanvasInputTest, LineEndSnapsToAnotherShapesEndUnlessCtrlIsHeld)
{
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl);
    state.document.PathList->clearAll();
    state.document.FIntersections.Clear();
    choose(ToolButton::sbSelect);
    TSK_Path* line = add(makeLine({10, 10}, {30, 10}), true);
    add(makeLine({40, 20}, {40, 40}));
    const ShiftState keys = ctrl ? withCtrl() : ShiftState{};
    const TPointF end = toScreen(line->FEndPt);
    move(end);
    // The press goes without the keys: Ctrl at a press has a meaning of its own, a band or a
    // toggle, and would not take hold of the end. Ctrl is held from the first move on.
    press(end);
    move(end + TPointF{1.0f, 0.0f}, keys);
    ASSERT_TRUE(state.input.FIsEdgeDragging);
    const TPointF nearOtherEnd = toScreen({40.2f, 19.8f}); // 2 pixels off
    move(nearOtherEnd, keys);
    release(nearOtherEnd, keys);
    // Without Ctrl the end lies exactly on the other line's end; with Ctrl it stays under the
    // pointer, 0.2 mm off on both axes.
    expectNear(line->FEndPt, ctrl ? TPointF{40.2f, 19.8f} : TPointF{40.0f, 20.0f}, 1e-4f);
    expectNear(line->FStartPt, {10, 10}, 1e-6f);
  }
}

TEST_F(CanvasInputTest, EndsSharedBySelectedLinesMoveTogetherAsOneUndoStep)
{
  choose(ToolButton::sbSelect);
  // The corner (30, 10) is the end of this line and the start of the next. Both are selected,
  // which is why one press takes hold of both.
  TSK_Path* first = add(makeLine({10, 10}, {30, 10}), true);
  TSK_Path* second = add(makeLine({30, 10}, {30, 40}), true);
  host.calls.clear();
  const TPointF corner = toScreen({30, 10});
  move(corner);
  press(corner);
  move(corner + TPointF{1.0f, 0.0f});
  ASSERT_TRUE(state.input.FIsEdgeDragging);
  const TPointF target = toScreen({34.5f, 12.5f});
  move(target);
  release(target);
  expectNear(first->FEndPt, {34.5f, 12.5f}, 1e-4f);
  expectNear(second->FStartPt, {34.5f, 12.5f}, 1e-4f);
  expectNear(first->FStartPt, {10, 10}, 1e-6f);
  expectNear(second->FEndPt, {30, 40}, 1e-6f);
  // Two shapes changed, yet a single snapshot is taken: it belongs to the drag and not to the
  // dragged ends.
  EXPECT_EQ(host.calls["snapshot"], 1);
}

TEST_F(CanvasInputTest, BezierEndCarriesItsHandleUnlessShiftIsHeld)
{
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    state.document.PathList->clearAll();
    state.document.FIntersections.Clear();
    choose(ToolButton::sbSelect);
    TSK_Path* curve = add(test::makeBezier({10, 10}, {15, 0}, {25, 0}, {30, 10}), true);
    const ShiftState keys = shift ? withShift() : ShiftState{};
    const TPointF end = toScreen(curve->FEndPt);
    move(end);
    press(end, keys);
    move(end + TPointF{1.0f, 0.0f}, keys);
    ASSERT_TRUE(state.input.FIsEdgeDragging);
    // The end moves by (3.333, 4.444). Without Shift its handle moves by the same amount, from
    // (25, 0) to (28.333, 4.444), so the curve keeps its shape near that end. The first handle
    // belongs to the other end and stays in both rounds.
    const TPointF target = toScreen({33.333f, 14.444f});
    move(target, keys);
    release(target, keys);
    expectNear(curve->FEndPt, {33.333f, 14.444f}, 1e-4f);
    expectNear(curve->FBezierCp2, shift ? TPointF{25, 0} : TPointF{28.333f, 4.444f}, 1e-3f);
    expectNear(curve->FBezierCp1, {15, 0}, 1e-6f);
  }
}

TEST_F(CanvasInputTest, DraggedBezierHandleMovesOnReleaseAndKeepsItsDirectionWithShift)
{
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    state.document.PathList->clearAll();
    state.document.FIntersections.Clear();
    host.calls.clear();
    choose(ToolButton::sbSelect);
    TSK_Path* curve = add(test::makeBezier({10, 30}, {20, 30}, {40, 20}, {50, 20}), true);
    const ShiftState keys = shift ? withShift() : ShiftState{};
    const TPointF handle = toScreen(curve->FBezierCp1);
    // No hover is needed here, unlike for the ends: the press itself finds the handle of the
    // selected curve and starts the editing.
    press(handle, keys);
    ASSERT_TRUE(input.input().FBezierEditInfo.IsBezierEditing);
    const TPointF target = toScreen({24.333f, 35.555f});
    move(target, keys);
    // The press on a handle lies beside the curve, so the move could also be read as a rubber band
    // or a shape drag; the handle has to win over both.
    EXPECT_FALSE(state.input.FIsRangeSelecting);
    EXPECT_FALSE(state.input.FIsShapeDragging);
    release(target, keys);
    // The handle points along y = 30 from its anchor (10, 30). With Shift the pointer (24.333,
    // 35.555) is projected onto that line and keeps its x alone.
    expectNear(curve->FBezierCp1, shift ? TPointF{24.333f, 30} : TPointF{24.333f, 35.555f}, 1e-4f);
    EXPECT_FALSE(input.input().FBezierEditInfo.IsBezierEditing);
    EXPECT_EQ(host.calls["snapshot"], 1);
  }
}

TEST_F(CanvasInputTest, HandleDragPreviewShowsTheLiveHandleAndTheMirroredJoinedCurve)
{
  choose(ToolButton::sbSelect);
  TSK_Path* curve = add(test::makeBezier({10, 30}, {20, 30}, {40, 20}, {50, 20}), true);
  // Ends where the other curve starts, at (10, 30). That shared point is the centre for the
  // mirroring below.
  TSK_Path* joined = add(test::makeBezier({0, 20}, {2, 25}, {6, 30}, {10, 30}));
  // Ctrl added to Shift asks for the mirrored handle on the joined curve, and the direction is no
  // longer held: the handle follows the pointer to (20, 35) instead of staying on y = 30.
  ShiftState both = withShift();
  both.ctrl = true;
  press(toScreen(curve->FBezierCp1), both);
  const TPointF pointer = toScreen({20, 35});
  move(pointer, both);
  // The live geometry is in screen pixels and exists just for a shape being edited, which is why
  // the optional has to be checked before its points are read.
  const std::optional<DragGeometry> live = input.LiveGeometryOf(*curve);
  ASSERT_TRUE(live.has_value());
  ASSERT_TRUE(live->cp1Px.has_value());
  expectNear(*live->cp1Px, pointer, 1e-3f);
  expectNear(*live->cp2Px, toScreen(curve->FBezierCp2), 1e-3f);
  // The joined curve's preview is carried by the dragged curve. Its handle is 2 * (10, 30) - (20,
  // 35) = (0, 25), in model units unlike the pixel points above.
  ASSERT_TRUE(live->mirroredCurve);
  expectNear(live->mirroredCurve->FBezierCp2, {0, 25}, 1e-3f); // (10, 30) mirrored from (20, 35)
  // Asked about itself, the joined curve has nothing to report; a caller has to look at the
  // dragged curve to paint both.
  EXPECT_FALSE(input.LiveGeometryOf(*joined).has_value());
  release(pointer, both);
  expectNear(joined->FBezierCp2, {0, 25}, 1e-3f);
  // With the release the edit is over and the shape's own points are the truth again.
  EXPECT_FALSE(input.LiveGeometryOf(*curve).has_value());
}

TEST(EdgeDragGeometryTest, ShortLineGrabbedAtBothEndsMovesItsEndOnly)
{
  auto line = makeLine({0, 0}, {0.5f, 0});
  const ViewTransform view;
  // At 0.5 mm, or 5 pixels, both ends are within reach of one press, so the line is listed twice:
  // once with its start flag, once with its end flag. Moving both to the pointer would shrink the
  // line to a point.
  const std::vector<TEdgeDraggingInfo> edges{{true, false, nullptr, line.get(), 0.0f},
                                             {false, true, nullptr, line.get(), 0.0f}};
  const DraggedEnds g = DraggedEndsOf(*line, edges, {3, 4}, {30, 40}, view, ModifierKeys{});
  EXPECT_EQ(g.startMm, (TPointF{0, 0}));
  EXPECT_EQ(g.endMm, (TPointF{3, 4}));
  line->FGroupID = 7; // group members keep their geometry
  EXPECT_EQ(DraggedEndsOf(*line, edges, {3, 4}, {30, 40}, view, ModifierKeys{}).endMm, (TPointF{0.5f, 0}));
}

TEST(ConstrainHandleDirectionTest, ProjectsOntoTheHandleLineAlsoBeyondTheAnchor)
{
  // The first handle runs along y = 0 and the second along y = 10. A projection therefore keeps
  // the pointer's x and replaces its y, which makes the expected values easy to read off.
  auto curve = test::makeBezier({0, 0}, {10, 0}, {20, 10}, {30, 10});
  const TBezierEditingInfo first{true, curve.get(), true};
  EXPECT_EQ(ConstrainHandleDirection(first, {5, 7}), (TPointF{5, 0}));
  // The line through anchor and handle is endless: the handle may pass its anchor and come out on
  // the other side, at x = -4.
  EXPECT_EQ(ConstrainHandleDirection(first, {-4, 3}), (TPointF{-4, 0}));
  const TBezierEditingInfo second{true, curve.get(), false};
  EXPECT_EQ(ConstrainHandleDirection(second, {25, 3}), (TPointF{25, 10}));
  // Anchor and handle coincide, so there is no direction to project onto; the pointer's position
  // is returned as it is.
  curve->drawBezierPath({0, 0}, {0, 0}, {20, 10}, {30, 10}); // a handle on its anchor stays free
  EXPECT_EQ(ConstrainHandleDirection(first, {5, 7}), (TPointF{5, 7}));
}

// ---- rubber band and clicks ----

TEST_F(CanvasInputTest, RubberBandSelectsExactlyTheShapesInside)
{
  choose(ToolButton::sbSelect);
  TSK_Path* inside = add(makeLine({12, 12}, {20, 18}));
  // The whole circle counts, not its centre: it reaches from 22 to 28 in x and from 12 to 18 in y,
  // inside a band from (10, 10) to (30, 20).
  TSK_Path* circle = add(makeCircle({25, 15}, 3));
  // Starts inside the band at x = 28 and leaves it at 30. Touching or crossing the band is not
  // enough to be selected.
  TSK_Path* across = add(makeLine({28, 12}, {45, 12}));
  TSK_Path* outside = add(makeLine({50, 50}, {60, 60}));
  const TPointF from = toScreen({10, 10});
  const TPointF to = toScreen({30, 20});
  move(from);
  press(from);
  move(from + TPointF{30, 20});
  EXPECT_TRUE(state.input.FIsRangeSelecting);
  move(to);
  release(to);
  EXPECT_FALSE(state.input.FIsRangeSelecting);
  EXPECT_TRUE(inside->FSelected);
  EXPECT_TRUE(circle->FSelected);
  EXPECT_FALSE(across->FSelected);
  EXPECT_FALSE(outside->FSelected);
  EXPECT_EQ(state.selection.FSelectionCount, 2);
}

TEST_F(CanvasInputTest, RubberBandReleaseRepaintsTheCanvasWithTheNewSelection)
{
  choose(ToolButton::sbSelect);
  TSK_Path* inside = add(makeLine({12, 12}, {20, 18}));
  const TPointF from = toScreen({10, 10});
  const TPointF to = toScreen({30, 20});
  press(from);
  move(to);
  // The press and the moves repaint as well; clearing here leaves the release alone to account for
  // the one repaint expected.
  host.calls.clear();
  release(to);
  ASSERT_TRUE(inside->FSelected);
  EXPECT_EQ(host.calls["repaint"], 1);
}

TEST_F(CanvasInputTest, RubberBandReleaseShowsTheAngleOfTheSelectedLines)
{
  choose(ToolButton::sbSelect);
  add(makeLine({12, 12}, {20, 12}));
  add(makeLine({12, 12}, {12, 18}));
  press(toScreen({10, 10}));
  move(toScreen({30, 20}));
  host.calls.clear();
  release(toScreen({30, 20}));
  EXPECT_EQ(state.selection.FSelectionCount, 2);
  // Two lines were selected by one release, and the angle is shown once for both, after the
  // selection is complete.
  EXPECT_EQ(host.calls["lineAngle"], 1);
}

TEST_F(CanvasInputTest, PressAndReleaseOnOnePixelIsAClickNeverABandOrAMove)
{
  choose(ToolButton::sbSelect);
  TSK_Path* line = add(makeLine({10, 10}, {30, 10}), true);
  // Selected as well, so the click has something to deselect and can be told from a press that
  // begins to move the whole selection.
  TSK_Path* other = add(makeLine({10, 30}, {30, 30}), true);
  const TPointF at = toScreen({20, 10});
  move(at);
  press(at);
  release(at);
  EXPECT_FALSE(state.input.FIsRangeSelecting);
  EXPECT_FALSE(state.input.FIsShapeDragging);
  EXPECT_TRUE(line->FSelected);
  EXPECT_FALSE(other->FSelected); // a plain click selects the shape under it alone
  EXPECT_EQ(line->FStartPt, (TPointF{10, 10}));
  // A changed selection is not an undo step.
  EXPECT_EQ(host.calls["snapshot"], 0);

  const TPointF empty = toScreen({60, 50});
  press(empty);
  release(empty);
  EXPECT_FALSE(line->FSelected);
  EXPECT_FALSE(state.paint.FShow_intersections);
}

TEST_F(CanvasInputTest, CtrlPressStartsABandThatAddsToTheSelection)
{
  choose(ToolButton::sbLine);
  TSK_Path* kept = add(makeLine({50, 50}, {60, 50}), true);
  TSK_Path* added = add(makeLine({12, 12}, {18, 12}));
  press(toScreen({10, 10}), withCtrl());
  // With Ctrl the band is open from the press on, before any move, and that with the line tool
  // active: the press is not passed on as a point of a line.
  EXPECT_TRUE(state.input.FIsRangeSelecting);
  move(toScreen({20, 20}), withCtrl());
  release(toScreen({20, 20}), withCtrl());
  EXPECT_TRUE(kept->FSelected);
  EXPECT_TRUE(added->FSelected);
  EXPECT_TRUE(tools.linePoints.empty());
}

// ---- moving shapes ----

TEST_F(CanvasInputTest, ShiftDragKeepsTheAxisAndTakesTheOtherTravelBack)
{
  choose(ToolButton::sbSelect);
  TSK_Path* line = add(makeLine({10, 30}, {70, 30}), true);
  const TPointF at = toScreen({35, 30});
  move(at);
  press(at, withShift());
  move(at + TPointF{20, 0}, withShift());
  ASSERT_TRUE(state.input.FIsShapeDragging);
  // 20 pixels to the right are 2 mm, and x is the axis travelled further so far.
  expectNear(line->FStartPt, {12, 30}, 1e-4f);
  // Measured from the press, the travel is now 20 pixels across and 40 down, so y takes over: the
  // 2 mm already moved in x have to be undone, which brings the start to (10, 34) and not (12,
  // 34).
  move(at + TPointF{20, 40}, withShift());
  expectNear(line->FStartPt, {10, 34}, 1e-4f);
  expectNear(line->FEndPt, {70, 34}, 1e-4f);
  move(at + TPointF{23, 55}, withShift());
  release(at + TPointF{23, 55}, withShift());
  expectNear(line->FStartPt, {10, 35.5f}, 1e-4f);
  expectNear(line->FEndPt, {70, 35.5f}, 1e-4f);
  EXPECT_FALSE(state.input.FIsShapeDragging);
  EXPECT_EQ(host.calls["snapshot"], 1);
}

// Right after drawing, the new shapes are selected and the drawing tool is still active: a drag
// begun beside them that passes over them leaves them where they are, whichever way the first
// step goes.
TEST_F(CanvasInputTest, ADragBegunBesideTheSelectionNeverMovesIt)
{
  for (const ToolButton tool : {ToolButton::sbRect, ToolButton::sbLine, ToolButton::sbSelect}) {
    // The press is at y = 24 and the line at y = 30, 60 pixels below. A first step of 3 pixels
    // stays clear of the line; one of 60 lands right on it, where a check of the pointer's present
    // position instead of the press point would pick up the selection.
    for (const TPointF firstStep : {TPointF{0, 3}, TPointF{0, 60}}) {
      SCOPED_TRACE(::testing::Message() << int(tool) << " first step " << firstStep.y);
      choose(tool);
      TSK_Path* line = add(makeLine({10, 30}, {70, 30}), true);
      const TPointF beside = toScreen({40, 24});
      move(beside);
      press(beside);
      move(beside + firstStep);
      move(toScreen({40, 30}));
      move(toScreen({40, 36}));
      EXPECT_FALSE(state.input.FIsShapeDragging);
      EXPECT_FALSE(state.input.FIsEdgeDragging);
      release(toScreen({40, 36}));
      // Compared exactly: the coordinates must not have been touched at all, not even moved and
      // moved back.
      EXPECT_EQ(line->FStartPt, (TPointF{10, 30}));
      EXPECT_EQ(line->FEndPt, (TPointF{70, 30}));
      // Takes this round's line out, so the next round has one selected line again.
      state.document.PathList->removeShapes({line});
    }
  }
}

TEST_F(CanvasInputTest, MovedShapesGetTheirIntersectionsRebuilt)
{
  choose(ToolButton::sbSelect);
  TSK_Path* moving = add(makeLine({10, 30}, {70, 30}), true);
  add(makeLine({40, 0}, {40, 60}));
  ASSERT_EQ(state.document.FIntersections.Count(), 1);
  const TPointF at = toScreen({20, 30});
  move(at);
  press(at);
  move(at + TPointF{3, 0});
  EXPECT_EQ(state.document.FIntersections.Count(), 0); // dropped while the shapes move
  // Positions count from the press, so this is (0, 100) pixels in all and the 3 pixels to the side
  // are gone. The line ends 10 mm lower, at y = 40, still across the vertical line, and the one
  // crossing moves from (40, 30) to (40, 40).
  move(at + TPointF{0, 100});
  release(at + TPointF{0, 100});
  expectNear(moving->FStartPt, {10, 40}, 1e-4f);
  ASSERT_EQ(state.document.FIntersections.Count(), 1);
  expectNear(state.document.FIntersections[0]->FPoint, {40, 40}, 1e-3f);
  EXPECT_EQ(host.calls["snapshot"], 1);
}

TEST_F(CanvasInputTest, MoveBackToThePressPointIsAClickAndKeepsTheIntersections)
{
  choose(ToolButton::sbSelect);
  TSK_Path* moving = add(makeLine({10, 30}, {70, 30}), true);
  add(makeLine({40, 0}, {40, 60}));
  const TPointF at = toScreen({20, 30});
  move(at);
  press(at);
  // Starts a real move, which takes the line's records out of the list. Coming back makes the
  // release a click, and that path too has to put them back or the crossing would be lost.
  move(at + TPointF{30, 0});
  move(at);
  release(at);
  EXPECT_FALSE(state.input.FIsShapeDragging);
  expectNear(moving->FStartPt, {10, 30}, 1e-4f);
  EXPECT_EQ(state.document.FIntersections.Count(), 1);
  EXPECT_EQ(host.calls["snapshot"], 0);
}

TEST_F(CanvasInputTest, CircleMovedByItsCentreLeavesNoStaleIntersections)
{
  choose(ToolButton::sbSelect);
  TSK_Path* circle = add(makeCircle({30, 30}, 10), true);
  add(makeLine({0, 32}, {100, 32}));
  ASSERT_EQ(state.document.FIntersections.Count(), 2);
  const TPointF centre = toScreen({30, 30});
  move(centre);
  press(centre);
  move(centre + TPointF{2, 0});
  ASSERT_TRUE(state.input.FIsShapeDragging);
  move(centre + TPointF{0, 50});
  release(centre + TPointF{0, 50});
  expectNear(circle->FCenter, {30, 35}, 1e-3f);
  ASSERT_EQ(state.document.FIntersections.Count(), 2);
  // After the move the centre is (30, 35). A record kept from the old place would lie at x = 30 +-
  // sqrt(96), y = 32, a distance of 10.25 from the new centre, and fail the tolerance of 0.02;
  // counting the records would not show it, as there are two either way.
  for (int i = 0; i < state.document.FIntersections.Count(); ++i)
    EXPECT_NEAR((state.document.FIntersections[i]->FPoint - TPointF{30, 35}).length(), 10.0, 2e-2);
  EXPECT_FALSE(state.snap.FIsRotationCenterSpecified);
}

TEST_F(CanvasInputTest, NudgeMovesTheSelectionAndTakesOneSnapshot)
{
  TSK_Path* line = add(makeLine({10, 10}, {20, 10}), true);
  input.NudgeSelection(0.1f, 0.0f);
  // The step is given in millimetres and does not depend on the zoom.
  expectNear(line->FStartPt, {10.1f, 10}, 1e-5f);
  EXPECT_EQ(host.calls["snapshot"], 1);
  line->SetSelected(false);
  input.NudgeSelection(0.1f, 0.0f); // nothing selected: nothing changes, no snapshot
  EXPECT_EQ(host.calls["snapshot"], 1);
}

// The records of a list as pairs of shapes (either order) at points to 0.01 mm.
std::set<std::tuple<uintptr_t, uintptr_t, long, long>> recordsOf(const TIntersections& list)
{
  // A set compares two lists without regard to the order of their records, and two records of one
  // pair at the same rounded point count as one.
  std::set<std::tuple<uintptr_t, uintptr_t, long, long>> out;
  for (const auto& rec : list) {
    // As integers the two pointers have a defined order, so min and max below can bring a pair
    // into one form whichever shape came first in the record.
    const auto a = reinterpret_cast<uintptr_t>(rec->FPath1);
    const auto b = reinterpret_cast<uintptr_t>(rec->FPath2);
    // Rounding lets points that differ by float noise compare equal: 39.996 and 40.004 both become
    // 4000.
    out.emplace(std::min(a, b), std::max(a, b), std::lround(rec->FPoint.x * 100), std::lround(rec->FPoint.y * 100));
  }
  return out;
}

TEST_F(CanvasInputTest, NudgingAndDraggingManyShapesLeaveTheRecordsOfAFreshBuild)
{
  choose(ToolButton::sbSelect);
  // A lattice: the horizontal lines and two of the vertical ones move; an L corner and a line
  // ending on another keep their touches.
  for (int i = 0; i < 10; ++i) {
    add(makeLine({-5, 10.0f * float(i)}, {95, 10.0f * float(i)}), true);
    // Holds for i = 1, 5 and 9, so the verticals at x = 12, 52 and 92 move with the horizontals
    // while the other seven stay. Pairs that move together and pairs of which one shape moves are
    // both covered.
    add(makeLine({10.0f * float(i) + 2, -5}, {10.0f * float(i) + 2, 95}), i % 4 == 1);
  }
  add(makeLine({200, 0}, {210, 0}), true);
  add(makeLine({210, 0}, {210, 10}));
  add(makeLine({220, 5}, {230, 5}), true);
  add(makeLine({230, 0}, {230, 10}));
  // The reference is a list built from nothing out of the shapes as they stand at the call; the
  // records kept up step by step have to match it each time.
  const auto fresh = [this] {
    TIntersections rebuilt;
    BuildIntersections(*state.document.PathList, rebuilt, true);
    return recordsOf(rebuilt);
  };
  ASSERT_EQ(recordsOf(state.document.FIntersections), fresh());

  input.NudgeSelection(0.0f, 0.0f);
  EXPECT_EQ(recordsOf(state.document.FIntersections), fresh()) << "renewed in place";
  input.NudgeSelection(0.5f, 1.25f);
  EXPECT_EQ(recordsOf(state.document.FIntersections), fresh());
  // The lattice alone gives 10 * 10 = 100 crossings, so more than 100 means that records at the
  // corner and the line end are there too, and that the two equal lists are not equal by being
  // empty.
  EXPECT_GT(state.document.FIntersections.Count(), 100);

  // After the nudge the second horizontal line lies at y = 11.25; the nearest verticals are at x =
  // 42 and 52.5, so the press takes hold of this line and not of a crossing.
  const TPointF at = toScreen({46.5f, 11.25f}); // on a moved horizontal line, clear of the others
  move(at);
  press(at);
  move(at + TPointF{3, 0});
  ASSERT_TRUE(state.input.FIsShapeDragging);
  for (const auto& rec : state.document.FIntersections) // the moving shapes' records wait for the release
    EXPECT_FALSE(rec->FPath1->FSelected || rec->FPath2->FSelected);
  move(at + TPointF{7, 31});
  release(at + TPointF{7, 31});
  EXPECT_EQ(recordsOf(state.document.FIntersections), fresh());
}

// ---- panning, middle click, double click ----

TEST_F(CanvasInputTest, RightAndMiddleDragsPanAndAMiddleClickDeletes)
{
  for (MouseButton button : {MouseButton::Right, MouseButton::Middle}) {
    state.view.FOffset = {5.0f, 5.0f};
    press({100, 100}, {}, button);
    move({130, 80});
    // The offset follows the pointer pixel for pixel: (5, 5) plus (30, -20).
    EXPECT_EQ(state.view.FOffset, (TPointF{35.0f, -15.0f}));
    release({130, 80}, {}, button);
    EXPECT_FALSE(state.input.FIsScreenDragging);
  }
  EXPECT_EQ(host.calls["delete"], 0);
  press({100, 100}, {}, MouseButton::Middle);
  // Half a pixel of travel still counts as a click. The long drag with the same button above
  // deleted nothing, so it is the travel that decides between pan and delete.
  release({100.5f, 100}, {}, MouseButton::Middle);
  EXPECT_EQ(host.calls["delete"], 1);
}

TEST_F(CanvasInputTest, RightClickWithNothingSelectedOpensNoMenu)
{
  press({100, 100}, {}, MouseButton::Right);
  release({100, 100}, {}, MouseButton::Right);
  EXPECT_TRUE(host.menus.empty());
  TSK_Path* line = add(makeLine({10, 10}, {20, 10}), true);
  press(toScreen({15, 10}), {}, MouseButton::Right);
  release(toScreen({15, 10}), {}, MouseButton::Right);
  ASSERT_EQ(host.menus.size(), 1u);
  // The menu request names the shape it is for, and its flags say which entries fit: line actions
  // for a line, no golden spiral.
  EXPECT_EQ(host.menus[0].shape, line);
  EXPECT_TRUE(host.menus[0].lineActions);
  EXPECT_FALSE(host.menus[0].goldenSpiral);
  // The place is kept in model units, so it stays right for a menu command even if the view
  // changes.
  expectNear(state.input.FLastRightClickRealPos, {15, 10}, 1e-4f);
}

TEST_F(CanvasInputTest, DoubleClickSelectsTheChainAndSwallowsItsRelease)
{
  choose(ToolButton::sbSelect);
  TSK_Path* a = add(makeLine({10, 10}, {30, 10}));
  TSK_Path* b = add(makeLine({30, 10}, {30, 30}));
  const TPointF at = toScreen({20, 10});
  move(at);
  press(at);
  release(at);
  press(at);
  // Arrives between the second press and its release. It selects the chain and sets
  // FDoubleClicked; the release then has to clear the flag and do nothing else, or it would act as
  // one more click and a later release would be swallowed too.
  input.DblClick();
  release(at);
  // A click there would have selected the line under the pointer alone.
  EXPECT_TRUE(a->FSelected);
  EXPECT_TRUE(b->FSelected);
  EXPECT_FALSE(state.input.FDoubleClicked);
}

// ---- click dispatch ----

// A template's corner 0.3 mm off a grid node: the pointer on the corner snaps to the node, and
// the corner, the one target of the template, makes the node the sticky point under the pointer.
TEST_F(CanvasInputTest, LoneSnapTargetUnderThePointerBecomesTheStickyPointAtTheMove)
{
  struct Case {
    const char* name;
    TPointF offPx;
    bool ctrl;
    bool promoted;
  };
  // In pixels the corner is at (103, 203) and the node at (100, 200).
  for (const Case c : {Case{"on the corner", {0, 0}, false, true}, Case{"2.5 px off", {-2.5f, 0}, false, false},
                       Case{"Ctrl held", {0, 0}, true, false}}) {
    SCOPED_TRACE(c.name);
    state.document.PathList->clearAll();
    state.paint.FShowGrid = true;
    state.paint.FGridTick = 10.0f;
    choose(ToolButton::sbLine);
    add(test::makeTemplate({10.3f, 20.3f, 40.0f, 40.0f}));
    const TPointF pointer = toScreen({10.3f, 20.3f}) + c.offPx;
    ShiftState keys;
    keys.ctrl = c.ctrl;
    move(pointer, keys);
    // The sticky point is the node in all three cases. They differ in the pointer: on the corner
    // it is taken to the node, while 2.5 pixels off or with Ctrl it stays where it was.
    ASSERT_TRUE(state.snap.FStickyExists);
    expectNear(state.snap.FStickyPoint, {10.0f, 20.0f}, 1e-5f);
    expectNear(state.input.FLastMousePos, c.promoted ? toScreen({10.0f, 20.0f}) : pointer, 1e-3f);
  }
}

TEST_F(CanvasInputTest, LineToolIgnoresASecondClickOnTheSamePoint)
{
  choose(ToolButton::sbLine);
  const TPointF at = toScreen({10.0f, 10.0f});
  press(at);
  release(at);
  press(at);
  release(at);
  // Two clicks on one point would make a line of no length, so the second is not passed on to the
  // tool.
  ASSERT_EQ(tools.linePoints.size(), 1u);
  expectNear(tools.linePoints[0], {10, 10}, 1e-6f);
  press(toScreen({20, 10}));
  release(toScreen({20, 10}));
  EXPECT_EQ(tools.linePoints.size(), 2u);
  EXPECT_TRUE(state.input.FShapeCreated);
}

TEST_F(CanvasInputTest, LineToolDragThatStartsNothingShowsTheDistanceAndRecordsNoPoint)
{
  choose(ToolButton::sbLine);
  TSK_Path* selected = add(makeLine({50, 50}, {60, 50}), true);
  press({100, 100});
  move({103, 104});
  release({103, 104});
  EXPECT_TRUE(tools.linePoints.empty());
  EXPECT_FALSE(selected->FSelected);
  ASSERT_FALSE(host.labels.empty());
  // From (100, 100) to (103, 104) is 3 across and 4 down, a distance of 5, in screen pixels and
  // not in millimetres.
  EXPECT_EQ(host.labels.back(), "Mouse up pos is not same as the first pos. 5");
}

TEST_F(CanvasInputTest, DimensionToolClickWithShiftSelectsInsteadOfPlacing)
{
  choose(ToolButton::sbDimensionLine);
  TSK_Path* line = add(makeLine({10, 10}, {30, 10}));
  press(toScreen({20, 10}), withShift());
  release(toScreen({20, 10}), withShift());
  EXPECT_TRUE(line->FSelected);
  EXPECT_FALSE(state.input.FShapeCreated);
}

TEST_F(CanvasInputTest, CtrlClickOnAnotherLayerTogglesOnlyWhenLayersAreIgnored)
{
  choose(ToolButton::sbOffset); // the offset tool's clicks reach every layer
  state.document.PathList->addLayer(1, "Other", true);
  TSK_Path* line = add(makeLine({10, 10}, {30, 10}));
  // The helper adds to layer 0; the layer is changed on the shape afterwards, so a click from the
  // active layer meets a shape of another one.
  line->FLayerID = 1;
  const TPointF at = toScreen({20, 10});
  press(at, withCtrl());
  release(at, withCtrl());
  EXPECT_FALSE(line->FSelected);
  // With layers ignored the same click reaches the line, and the second one takes it out of the
  // selection again: it toggles and does not just add.
  state.layers.FIgnoreLayer = true;
  press(at, withCtrl());
  release(at, withCtrl());
  EXPECT_TRUE(line->FSelected);
  press(at, withCtrl());
  release(at, withCtrl());
  EXPECT_FALSE(line->FSelected);
}

TEST_F(CanvasInputTest, AltCtrlClickTakesTheLineTypeOnlyFromAPaletteEntry)
{
  struct PaletteHost : RecordingHost {
    std::vector<int> picks;
    void SelectPalette(int index) override { picks.push_back(index); }
  };
  PaletteHost paletteHost;
  // A second document host and input over the same state, since the fixture's own were built with
  // another host. The press and release helpers drive the fixture's input, so the events below go
  // to altInput directly.
  DocumentInputHost paletteDocument{state, palette, paletteHost};
  CanvasInput altInput{state, paletteDocument, paletteHost, paletteHost.features(&tools)};
  paletteDocument.attach(&altInput);
  TSK_Path* line = add(makeLine({10, 10}, {30, 10}));
  ShiftState keys = withCtrl();
  keys.alt = true;
  // One index that belongs to the palette and two that do not, one too large and one negative.
  // They must not reach SelectPalette, which would take them for entries.
  for (int index : {7, 40, -1}) {
    line->FPalletIndex = index;
    altInput.MouseDown(event(MouseButton::Left, toScreen({20, 10}), keys));
    altInput.MouseUp(event(MouseButton::Left, toScreen({20, 10}), keys));
  }
  EXPECT_EQ(paletteHost.picks, std::vector<int>{7});
  EXPECT_FALSE(line->FSelected);
}

// ---- tool switching ----

TEST_F(CanvasInputTest, ToolSwitchSetsTheModeFlagsAndDropsPendingInput)
{
  // Left over as if another tool had been used halfway; points that survived the switch would be
  // taken for the new tool's first clicks.
  state.input.Clicked_Points = {{1, 1}, {2, 2}};
  state.snap.FSnapPoints = {{3, 3}};
  state.stitch.FStitchingCount = 4;
  choose(ToolButton::sbStitch);
  EXPECT_EQ(input.mode(), CanvasInputMode::Stitch);
  EXPECT_TRUE(state.paint.FShow_intersections);
  EXPECT_TRUE(state.input.Clicked_Points.empty());
  EXPECT_TRUE(state.snap.FSnapPoints.empty());
  EXPECT_EQ(state.stitch.FStitchingCount, 0);

  choose(ToolButton::sbOffset);
  EXPECT_NE(input.mode(), CanvasInputMode::Stitch);
  EXPECT_EQ(input.mode(), CanvasInputMode::Offset);
  choose(ToolButton::sbText);
  EXPECT_NE(input.mode(), CanvasInputMode::Offset);
  EXPECT_FALSE(state.paint.FShow_intersections);
  choose(ToolButton::sbCenterLine);
  EXPECT_EQ(input.mode(), CanvasInputMode::CenterLine);
  choose(ToolButton::sbMentori);
  EXPECT_EQ(input.mode(), CanvasInputMode::Mentori);
  EXPECT_EQ(host.labels.back(), "tabTop_Mentori");
}

TEST_F(CanvasInputTest, LastUsedToolIsRememberedOnlyForButtonClicks)
{
  choose(ToolButton::sbLine);
  // The tool is remembered by the click handler from its sender, not by pressTool, which is why
  // the switch without a sender below forgets it.
  EXPECT_EQ(input.input().FLastUsedTool, ToolButton::sbLine);
  choose(ToolButton::sbSelect); // the select tool is never remembered
  EXPECT_EQ(input.input().FLastUsedTool, ToolButton::sbLine);
  input.pressTool(ToolButton::sbBezier);
  input.sbToolsClick(std::nullopt); // by key: nothing to come back to
  EXPECT_EQ(input.input().FLastUsedTool, std::nullopt);
}

TEST_F(CanvasInputTest, MandalaToolCentresTheViewOnlyOnItsFirstUse)
{
  choose(ToolButton::sbMandala);
  // Leaving the tool in between makes the next line a true second entry; the view the user has set
  // since must then be kept.
  choose(ToolButton::sbLine);
  choose(ToolButton::sbMandala);
  EXPECT_EQ(host.calls["centreMandala"], 1);
}

TEST_F(CanvasInputTest, DraggingASelectedShapeWithTheFilletToolReturnsToTheSelectTool)
{
  choose(ToolButton::sbMentori);
  TSK_Path* line = add(makeLine({10, 30}, {70, 30}), true);
  const TPointF at = toScreen({20, 30});
  move(at);
  press(at);
  move(at + TPointF{10, 0});
  EXPECT_TRUE(state.input.FIsShapeDragging);
  // The switch happens during the drag, before the release, and the move goes on under the select
  // tool: the 10 pixels still arrive as 1 mm.
  EXPECT_TRUE(input.isPressed(ToolButton::sbSelect));
  EXPECT_NE(input.mode(), CanvasInputMode::Mentori);
  release(at + TPointF{10, 0});
  expectNear(line->FStartPt, {11, 30}, 1e-4f);
}

} // namespace
} // namespace skivora
