// The tangent panel's work without its window. Checks:
// - the inputs: two circles give a two-primitive scene with candidates at once, three a
//   three-primitive scene, one or four and more only a hint; shapes that are neither circles nor
//   lines leave the selection; arc and symmetry only for two circles;
// - a click adds the highlighted construction: a circle, with symmetry its mirror image too (the
//   status line describes the mirror), in arc mode two arcs (describing the first), a common
//   tangent from touch point to touch point; only the new shapes stay selected, the panel
//   closes and one undo step removes them all;
// - a three-primitive result that is not valid shows the message and takes no undo step.
#include "tools/TangentConstructions.h"

#include "document/EditState.h"
#include "document/UndoHistory.h"
#include "support/ShapeFactory.h"
#include "tools/ToolTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// Remembers which shape the status line described last and whether the panel was closed.
class PanelServices : public RecordingServices {
public:
  TSK_Path* described = nullptr;
  int closed = 0;
  void ShowShapeInfo(TSK_Path& shape) override { described = &shape; }
  void TangentPanelClosed() override { ++closed; }
};

struct PanelEditor {
  EditorState state;
  PanelServices services;
  EditContext ctx{state, services};
  TangentSceneTransforms transforms{[](const TPointF& p) { return p * 10.0f; },
                                    [](const TPointF& p, bool) { return p / 10.0f; }};

  PanelEditor()
  {
    state.CreateDocument();
    TakeUndoSnapshot(ctx);
  }
  TShapeList& doc() { return *state.document.PathList; }
  EditState& panel() { return state.editing; }
  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected = true)
  {
    shape->SetSelected(selected);
    return ctx.addToDocument(std::move(shape));
  }
  TangentPanelLayout setup(const TangentPanelOptions& options = {}, TPointF mouseMm = {20.0f, 20.0f})
  {
    return SetupTangentScene(ctx, options, transforms, mouseMm * 10.0f);
  }
  int selectedCount()
  {
    int n = 0;
    for (TSK_Path* s : doc()) n += s->FSelected ? 1 : 0;
    return n;
  }
};

double dist(const TPointF& a, const TPointF& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace

TEST(TangentPanel, TwoCirclesShowCandidatesAtOnce)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeCircle({40, 0}, 10, e.doc().getNextID()));
  const TangentPanelLayout layout = e.setup();
  EXPECT_EQ(layout.inputs, 2);
  EXPECT_TRUE(layout.arcAndSymmetryEnabled);
  ASSERT_TRUE(e.panel().FGeomTangentScene2);
  EXPECT_FALSE(e.panel().FGeomTangentScene3);
  EXPECT_GT(e.panel().FGeomTangentScene2->CandidateCount(), 0);
  EXPECT_TRUE(e.panel().FGeomTangentScene2->CircleSolution().Valid);
  EXPECT_TRUE(e.panel().FGeomMessage.empty());
  EXPECT_TRUE(e.panel().FTangentCircleMode);
}

TEST(TangentPanel, HintsForTooFewAndTooMany)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.setup();
  EXPECT_EQ(e.panel().FGeomMessage, "Select one more");
  EXPECT_FALSE(e.panel().FGeomTangentScene2);
  for (int i = 0; i < 3; ++i) e.add(makeLine({0, float(20 + 10 * i)}, {50, float(25 + 10 * i)}, e.doc().getNextID()));
  e.setup();
  EXPECT_EQ(e.panel().FGeomMessage, "That's too many!");
  EXPECT_FALSE(e.panel().FGeomTangentScene2);
  EXPECT_FALSE(e.panel().FGeomTangentScene3);
}

TEST(TangentPanel, OtherShapesLeaveTheSelection)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  TSK_Path* curve = e.add(makeBezier({0, 30}, {10, 40}, {20, 40}, {30, 30}, e.doc().getNextID()));
  e.setup();
  EXPECT_FALSE(curve->FSelected);
  EXPECT_EQ(e.panel().FGeomMessage, "Select one more");

  // Ctrl+click on an oval selects it, the rebuild drops it again: still one input.
  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, e.doc().getNextID());
  oval->drawEllipsePath({60, 0}, 20, 10);
  TSK_Path* o = e.add(std::move(oval), false);
  EXPECT_TRUE(ToggleTangentInputs({o}));
  EXPECT_TRUE(o->FSelected);
  EXPECT_EQ(e.setup().inputs, 1);
  EXPECT_FALSE(o->FSelected);
  // Shapes that are neither ellipses nor lines are not toggled.
  EXPECT_FALSE(ToggleTangentInputs({curve}));
}

TEST(TangentPanel, CircleAndLineGetNeitherArcNorSymmetry)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeLine({-50, 20}, {50, 20}, e.doc().getNextID()));
  TangentPanelOptions options;
  options.arcMode = true;
  options.symmetryMode = true;
  const TangentPanelLayout layout = e.setup(options, {0.0f, 15.0f});
  EXPECT_FALSE(layout.arcAndSymmetryEnabled);
  ASSERT_TRUE(e.panel().FGeomTangentScene2);
  EXPECT_FALSE(e.panel().FGeomTangentScene2->HighlightArc);
  EXPECT_FALSE(e.panel().FGeomTangentScene2->IsSymmetryMode);
}

TEST(TangentPanel, OptionsReachTheScene)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeCircle({40, 0}, 10, e.doc().getNextID()));
  TangentPanelOptions options;
  options.tangentCircle = false;
  options.filter = tcfInternalOnly;
  options.fixedDiameter = true;
  options.diameterMm = 30.0;
  const TangentPanelLayout layout = e.setup(options);
  EXPECT_FALSE(layout.circleOptionsShown);
  const TGeomTangentScene& scene = *e.panel().FGeomTangentScene2;
  EXPECT_EQ(scene.Mode(), gmCommonTangent);
  EXPECT_EQ(scene.CircleFilter(), tcfInternalOnly);
  EXPECT_TRUE(scene.UseFixedRadius);
  EXPECT_DOUBLE_EQ(scene.FixedRadius, 15.0);
  EXPECT_FLOAT_EQ(scene.HighlightThicknessScale, 1.6f);
  EXPECT_FLOAT_EQ(scene.ArcThicknessScale, 1.25f);
}

TEST(TangentPanel, SymmetricCirclesDescribeTheMirrorAndUndoAsOne)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeCircle({40, 0}, 10, e.doc().getNextID()));
  TakeUndoSnapshot(e.ctx); // the drawing before the construction
  TangentPanelOptions options;
  options.symmetryMode = true;
  e.setup(options);
  ResolveTangentScene(e.state, TPointF{20.0f, 20.0f} * 10.0f);

  ASSERT_EQ(e.doc().count(), 4);
  TSK_Path* first = e.doc()[2];
  TSK_Path* mirror = e.doc()[3];
  EXPECT_EQ(e.selectedCount(), 2);
  EXPECT_TRUE(first->FSelected && mirror->FSelected);
  EXPECT_EQ(e.services.described, mirror);
  EXPECT_NEAR(mirror->GetCenter().x, first->GetCenter().x, 1e-4);
  EXPECT_NEAR(mirror->GetCenter().y, -first->GetCenter().y, 1e-4);
  // The current pen.
  EXPECT_EQ(first->FColor, e.services.pen.color);
  // The panel closed and freed its scene.
  EXPECT_FALSE(e.panel().FGeomTangentScene2);
  EXPECT_FALSE(e.panel().FTangentCircleMode);
  EXPECT_EQ(e.services.closed, 1);

  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 2);
}

TEST(TangentPanel, ArcModeWithSymmetryAddsTwoArcsDescribingTheFirst)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeCircle({40, 0}, 10, e.doc().getNextID()));
  TangentPanelOptions options;
  options.symmetryMode = true;
  options.arcMode = true;
  e.setup(options);
  TGeomResolvedResult res;
  ASSERT_TRUE(e.panel().FGeomTangentScene2->TryGetHighlightedResult(res));
  ResolveTangentScene(e.state, TPointF{20.0f, 20.0f} * 10.0f);

  ASSERT_EQ(e.doc().count(), 4);
  TSK_Path* arc = e.doc()[2];
  EXPECT_TRUE(isKind(*arc, TShapeKind::Arc));
  EXPECT_TRUE(isKind(*e.doc()[3], TShapeKind::Arc));
  EXPECT_EQ(e.services.described, arc);
  // The arc runs between the two touch points.
  EXPECT_NEAR(dist(arc->FStartPt, res.TangentCircle.TangentPoint1), 0.0, 1e-3);
  EXPECT_NEAR(dist(arc->FEndPt, res.TangentCircle.TangentPoint2), 0.0, 1e-3);
}

TEST(TangentPanel, CommonTangentRunsFromTouchPointToTouchPoint)
{
  PanelEditor e;
  TSK_Path* before = e.add(makeLine({100, 100}, {110, 100}, e.doc().getNextID()), false);
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeCircle({40, 0}, 10, e.doc().getNextID()));
  TangentPanelOptions options;
  options.tangentCircle = false;
  e.setup(options, {20.0f, -12.0f});
  before->SetSelected(true); // any earlier selection goes
  ResolveTangentScene(e.state, TPointF{20.0f, -12.0f} * 10.0f);
  ASSERT_EQ(e.doc().count(), 4);
  TSK_Path* line = e.doc()[3];
  EXPECT_TRUE(isKind(*line, TShapeKind::Line));
  EXPECT_NEAR(dist(line->FStartPt, {0.0f, -10.0f}), 0.0, 1e-3);
  EXPECT_NEAR(dist(line->FEndPt, {40.0f, -10.0f}), 0.0, 1e-3);
  EXPECT_EQ(e.selectedCount(), 1);
  EXPECT_FALSE(before->FSelected);
}

TEST(TangentPanel, ThreeLinesAddTheirIncircle)
{
  PanelEditor e;
  e.add(makeLine({0, 0}, {40, 0}, e.doc().getNextID()));
  e.add(makeLine({40, 0}, {0, 30}, e.doc().getNextID()));
  e.add(makeLine({0, 30}, {0, 0}, e.doc().getNextID()));
  e.setup({}, {10.0f, 1.0f});
  ASSERT_TRUE(e.panel().FGeomTangentScene3);
  EXPECT_EQ(e.panel().FGeomTangentScene3->ThreePrimCandidateCount(), 4);
  ResolveTangentScene(e.state, TPointF{10.0f, 1.0f} * 10.0f);
  ASSERT_EQ(e.doc().count(), 4);
  TSK_Path* circle = e.doc()[3];
  EXPECT_NEAR(circle->FWidth, 20.0, 1e-3);
  EXPECT_NEAR(dist(circle->GetCenter(), {10.0f, 10.0f}), 0.0, 1e-3);
  EXPECT_FALSE(e.panel().FGeomTangentScene3);
}

TEST(TangentPanel, InvalidThreePrimitiveResultTakesNoUndoStep)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.state.editing.FTangentCircleMode = true;
  EXPECT_EQ(AddTangentCircle(e.ctx, {}), 0);
  ASSERT_EQ(e.services.messages.size(), 1u);
  EXPECT_EQ(e.services.messages[0], "That tangent mode is not supported!");
  EXPECT_EQ(e.doc().count(), 1);
  EXPECT_FALSE(e.state.editing.FTangentCircleMode);
  EXPECT_FALSE(CanUndo(e.state.undo)); // still the first snapshot only
}

TEST(TangentPanel, ClickWithoutAHighlightKeepsThePanelOpen)
{
  PanelEditor e;
  e.add(makeCircle({0, 0}, 10, e.doc().getNextID()));
  e.add(makeLine({-50, 20}, {50, 20}, e.doc().getNextID()));
  TangentPanelOptions options;
  options.tangentCircle = false; // no common tangent of a circle and a line
  e.setup(options, {0.0f, 15.0f});
  ResolveTangentScene(e.state, {0.0f, 150.0f});
  EXPECT_TRUE(e.panel().FGeomTangentScene2);
  EXPECT_EQ(e.doc().count(), 2);
  CloseTangentPanel(e.ctx);
  EXPECT_FALSE(e.panel().FGeomTangentScene2);
  EXPECT_EQ(e.services.closed, 1);
}
