/*
 * Turns selected lines and circles into a tangent scene and turns the construction picked in it
 * into document shapes. SetupTangentScene gathers the inputs, stores one scene in the edit state
 * and gives it a handler. A later click reaches ResolveTangentScene, whose MouseUp may call that
 * handler; the handler adds the shapes and ends in finishConstruction, which closes the panel.
 * FTangentCircleMode and the two scene pointers are the shared state: they tell whether the panel
 * is open and whether a scene that has just reported may be put back.
 */
#include "tools/TangentConstructions.h"

#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <cmath>
#include <numbers>

namespace skivora {
namespace {

constexpr float kCircleSizeTolerance = 0.001f; // mm: width and height of a circle
constexpr float kHighlightThicknessScale = 1.6f;
constexpr float kArcThicknessScale = 1.25f;
// Fixed in every language.
constexpr const char* kUnsupportedTangentMode = "That tangent mode is not supported!";

// The document takes ownership, so the returned pointer is only borrowed. Intersections are
// updated after the add because they are worked out for the shape as it stands in the document.
TSK_Path* addTangentShape(const EditContext& ctx, std::unique_ptr<TSK_Path> shape)
{
  shape->SetSelected(true);
  TSK_Path* added = ctx.addToDocument(std::move(shape));
  ctx.UpdateIntersectionsOf(added);
  return added;
}

TSK_Path* addCircle(const EditContext& ctx, const TGeomCircle& circle)
{
  auto shape = ctx.newShape();
  // The ellipse is drawn from width and height, so a radius of 12.5 becomes 25 for both.
  const float diameter = float(2.0 * circle.Radius);
  shape->drawEllipsePath(circle.Center, diameter, diameter);
  return addTangentShape(ctx, std::move(shape));
}

TSK_Path* addArc(const EditContext& ctx, const TGeomResolvedArc& arc)
{
  auto shape = ctx.newShape();
  // The sweep arrives in radians and is passed on in degrees: pi / 2 becomes 90.
  shape->drawArcPath(arc.Center, {arc.Radius, arc.Radius}, arc.StartPos, arc.EndPos,
                     float(arc.SweepAngle * 180.0 / std::numbers::pi));
  return addTangentShape(ctx, std::move(shape));
}

TSK_Path* addLine(const EditContext& ctx, const TGeomResolvedLine& line)
{
  auto shape = ctx.newShape();
  shape->drawLinePath(line.TangentPoint1, line.TangentPoint2);
  return addTangentShape(ctx, std::move(shape));
}

// The end of every construction: the panel closes, the status line describes the shape, and
// one undo step records what was added (nothing added, no step).
void finishConstruction(const EditContext& ctx, TSK_Path* described, int added)
{
  CloseTangentPanel(ctx);
  if (described) ctx.services.ShowShapeInfo(*described);
  ctx.services.RefreshCanvas();
  if (added > 0) TakeUndoSnapshot(ctx);
}

} // namespace

bool IsTangentInput(const TSK_Path& shape)
{
  if (isKind(shape, TShapeKind::Line)) return true;
  // The tolerance absorbs rounding in the stored sizes: 20 by 20.0005 counts as a circle, 20 by
  // 20.01 does not.
  return isKind(shape, TShapeKind::Ellipse) && std::abs(shape.FWidth - shape.FHeight) <= kCircleSizeTolerance;
}

// Expects a shape that passed IsTangentInput: whatever is not a line is taken as a circle, with
// its radius read from the width alone.
TGeomPrimitive TangentPrimitiveOf(TSK_Path& shape)
{
  if (isKind(shape, TShapeKind::Line)) return TGeomPrimitive::FromLine(TGeomLine::Create(shape.FStartPt, shape.FEndPt));
  return TGeomPrimitive::FromCircle(TGeomCircle::Create(shape.GetCenter(), shape.FWidth / 2.0));
}

TangentPanelLayout SetupTangentScene(const EditContext& ctx, const TangentPanelOptions& options,
                                     const TangentSceneTransforms& transforms, TPointF lastMousePos)
{
  EditorState& s = ctx.state;
  EditState& e = s.editing;
  s.input.Clicked_Points.clear();
  e.FTangentCircleMode = true;

  TGeomPrimitive prims[3];
  int circles = 0;
  int lines = 0;
  for (TSK_Path* shape : ctx.document()) {
    if (!shape->FSelected) continue;
    if (!IsTangentInput(*shape)) {
      shape->SetSelected(false);
      continue;
    }
    // The index is the number of inputs accepted so far, so line, circle, line fill slots 0, 1 and
    // 2. A fourth input is not stored but is still counted, which is what leads to the hint for
    // too many.
    const int index = circles + lines;
    if (index < 3) prims[index] = TangentPrimitiveOf(*shape);
    (isKind(*shape, TShapeKind::Line) ? lines : circles)++;
  }
  TangentPanelLayout layout;
  layout.inputs = circles + lines;
  layout.arcAndSymmetryEnabled = circles == 2 && lines == 0;
  layout.circleOptionsShown = options.tangentCircle;

  // The transforms are captured by value because the scene keeps these callbacks after this call
  // has returned.
  const auto toScreen = [transforms](const TPointF& p) { return transforms.worldToScreen(p); };
  const auto toModel = [transforms](const TPointF& p, bool sticky, bool) {
    return transforms.screenToWorld(p, sticky);
  };
  e.FGeomMessage.clear();
  if (layout.inputs == 2) {
    // The other kind of scene is freed first, which keeps the rule of one scene at a time.
    e.FGeomTangentScene3.reset();
    e.FGeomTangentScene2 = std::make_unique<TGeomTangentScene>();
    TGeomTangentScene& scene = *e.FGeomTangentScene2;
    scene.OnGetVirtualPos = toScreen;
    scene.OnGetRealPos = toModel;
    // The handler runs on a later click, so it holds its own copy of the context instead of a
    // reference to this call's parameter.
    scene.OnResolved = [ctx](TGeomTangentScene& sender, const TGeomResolvedResult& res) {
      AddSymmetricTangentShapes(ctx, sender, res);
    };
    scene.SetMode(options.tangentCircle ? gmTangentCircle : gmCommonTangent);
    scene.UseSticky = true;
    // An option counts only where the layout enables it: with a circle and a line selected, a
    // ticked symmetry box still gives false here, and arc mode below follows the same rule.
    scene.IsSymmetryMode = options.symmetryMode && layout.arcAndSymmetryEnabled;
    scene.DrawEnabled = true;
    scene.DrawBaseCircles = false;
    scene.HighlightArc = options.arcMode && layout.arcAndSymmetryEnabled;
    scene.HighlightThicknessScale = kHighlightThicknessScale;
    scene.ArcThicknessScale = kArcThicknessScale;
    scene.UseFixedRadius = options.fixedDiameter;
    // The panel works in diameters and the scene in radii, so 30 mm is passed as 15.
    scene.FixedRadius = options.diameterMm / 2.0;
    scene.SetCircleFilter(options.filter);
    scene.SetPrimitives(prims[0], prims[1]);
    // Comes last, so the scene already has its mode, filter and primitives when it receives the
    // mouse position.
    scene.MouseMove(lastMousePos);
  } else if (layout.inputs == 3) {
    e.FGeomTangentScene2.reset();
    e.FGeomTangentScene3 = std::make_unique<TGeomTangentScene3>();
    TGeomTangentScene3& scene = *e.FGeomTangentScene3;
    scene.OnGetVirtualPos = toScreen;
    scene.OnGetRealPos = toModel;
    scene.OnResolved = [ctx](TGeomTangentScene3&, const tangent3::TGeomResolvedTangentCircle& circle) {
      AddTangentCircle(ctx, circle);
    };
    scene.UseSticky = true;
    // With three inputs the symmetry and arc options are not consulted, and the handler above adds
    // a single full circle.
    scene.IsSymmetryMode = false;
    scene.DrawEnabled = true;
    scene.DrawBaseCircles = false;
    scene.HighlightArc = false;
    scene.HighlightThicknessScale = kHighlightThicknessScale;
    scene.ArcThicknessScale = kArcThicknessScale;
    scene.SetThreePrimitives(prims[0], prims[1], prims[2]);
    scene.MouseMove(lastMousePos);
  } else {
    e.FGeomTangentScene2.reset();
    e.FGeomTangentScene3.reset();
    // With nothing selected neither condition holds, and the message stays empty from the clear
    // above.
    if (layout.inputs == 1) e.FGeomMessage = s.settings.translate("chkTG_OneMore");
    if (layout.inputs >= 4) e.FGeomMessage = s.settings.translate("chkTG_TooMany");
  }
  ctx.services.RefreshCanvas();
  return layout;
}

void CloseTangentPanel(const EditContext& ctx)
{
  EditState& e = ctx.state.editing;
  // Read before the flag is cleared, so closing a panel that is already closed does not send the
  // notification again.
  const bool wasOpen = e.FTangentCircleMode;
  e.FGeomMessage.clear();
  e.FTangentCircleMode = false;
  e.FGeomTangentScene2.reset();
  e.FGeomTangentScene3.reset();
  if (wasOpen) ctx.services.TangentPanelClosed();
  ctx.services.RefreshCanvas();
}

bool ToggleTangentInputs(const std::vector<TSK_Path*>& hits)
{
  bool toggled = false;
  for (TSK_Path* shape : hits) {
    // Looser than IsTangentInput: a 20 by 10 ellipse is toggled too, and the next
    // SetupTangentScene deselects it again.
    if (!isKind(*shape, TShapeKind::Ellipse) && !isKind(*shape, TShapeKind::Line)) continue;
    shape->SetSelected(!shape->FSelected);
    toggled = true;
  }
  return toggled;
}

void ResolveTangentScene(EditorState& state, TPointF canvasPoint)
{
  EditState& e = state.editing;
  // A report that ends the construction closes the panel; the scene must outlive its MouseUp.
  const auto stillOpen = [&e] { return e.FTangentCircleMode && !e.FGeomTangentScene2 && !e.FGeomTangentScene3; };
  if (std::unique_ptr<TGeomTangentScene> scene = std::move(e.FGeomTangentScene2)) {
    scene->MouseUp(canvasPoint);
    // A click that does not end the construction keeps the scene for the next one; otherwise the
    // local pointer frees it on leaving this block.
    if (stillOpen()) e.FGeomTangentScene2 = std::move(scene);
  } else if (std::unique_ptr<TGeomTangentScene3> scene3 = std::move(e.FGeomTangentScene3)) {
    scene3->MouseUp(canvasPoint);
    if (stillOpen()) e.FGeomTangentScene3 = std::move(scene3);
  }
}

int AddSymmetricTangentShapes(EditContext ctx, const TGeomTangentScene& scene, const TGeomResolvedResult& res)
{
  // The inputs are still selected at this point; clearing them leaves just the new shapes
  // selected, since addTangentShape selects each one.
  ctx.DeselectAll();
  TSK_Path* described = nullptr;
  int added = 0;
  // Tested before the plain circle case, which shares the same result kind. Here the status line
  // keeps describing the first arc, while the circle and line cases switch to the mirrored shape.
  if (res.Kind == grkTangentCircle && scene.HighlightArc) {
    described = addArc(ctx, res.TangentCircle.PreferredArc);
    ++added;
    if (scene.IsSymmetryMode) {
      addArc(ctx, scene.getSymmetricalTangentCircle(res.TangentCircle).PreferredArc);
      ++added;
    }
  } else if (res.Kind == grkTangentCircle) {
    described = addCircle(ctx, res.TangentCircle.Circle);
    ++added;
    if (scene.IsSymmetryMode) {
      described = addCircle(ctx, scene.getSymmetricalCircle(res.TangentCircle.Circle));
      ++added;
    }
  } else if (res.Kind == grkCommonTangent) {
    described = addLine(ctx, res.CommonTangent);
    ++added;
    if (scene.IsSymmetryMode) {
      described = addLine(ctx, scene.getSymmetricalCommonTangent(res.CommonTangent));
      ++added;
    }
  }
  // Comes after the last use of the scene, as closing the panel resets the scene pointers. A
  // result of another kind arrives here with nothing added, so the panel closes without an undo
  // step.
  finishConstruction(ctx, described, added);
  return added;
}

int AddTangentCircle(EditContext ctx, const tangent3::TGeomResolvedTangentCircle& circle)
{
  ctx.DeselectAll();
  TSK_Path* described = nullptr;
  if (circle.Valid)
    described = addCircle(ctx, circle.Circle);
  else
    ctx.services.ShowMessage(kUnsupportedTangentMode);
  // An invalid circle also closes the panel: after the message, described is still null, so there
  // is no shape info, no undo step and a return of 0.
  finishConstruction(ctx, described, described ? 1 : 0);
  return described ? 1 : 0;
}

} // namespace skivora
