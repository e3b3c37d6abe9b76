/*
 * Moves, turns, scales, mirrors and aligns shapes of the drawing. Turning and scaling share
 * transformShapes, which wraps the geometry change in the steps around it: intersections are taken
 * off before a shape changes and renewed afterwards, mandala sections are regenerated, and the
 * canvas and status line follow. Flipping and aligning run a similar sequence of their own. Typed
 * values are checked for range first and then go through the same selection commands, while
 * SelectionTransforms calls those commands without asking for a snapshot.
 */
#include "tools/TransformCommands.h"

#include "canvas/PaintRules.h"
#include "canvas/Selection.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ShapeMove.h"
#include "canvas/ViewTransform.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeTransforms.h"
#include "platform/NumberText.h"
#include "tools/MandalaCopies.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace skivora {

void MoveShapeBy(const EditContext& ctx, TSK_Path& shape, TPointF offset, bool updateMandalaCopies)
{
  // The overload taking the editor state does the move; if it reports false, the mandala sections
  // are left alone. Intersections, repaint and undo are up to the caller, as in
  // AlignSelectedShapes.
  if (!skivora::MoveShapeBy(ctx.state, shape, offset)) return;
  if (updateMandalaCopies && shape.FMandalaID > 0) UpdateMandalaCopies(ctx, shape, false);
}

// The first call works the centre out and keeps it in the snap state, so a series of small turns
// goes round one fixed point although the bounds change with each turn. A box from (0, 0) to (10,
// 4) gives (5, 2). While the flag is set that point is returned for any other list of shapes too.
TPointF RotationCentreFor(const EditContext& ctx, const std::vector<TSK_Path*>& shapes)
{
  SnapState& snap = ctx.state.snap;
  if (snap.FIsRotationCenterSpecified) return snap.FRotationCenter;
  const bool singleTemplate = shapes.size() == 1 && isKind(*shapes.front(), TShapeKind::Other);
  snap.FRotationCenter = singleTemplate ? shapes.front()->GetCenter() : GetBoundsOfShapes(shapes).center();
  snap.FIsRotationCenterSpecified = true;
  return snap.FRotationCenter;
}

namespace {

// Changes each listed shape by `change` with its intersections renewed around it; a changed
// mandala member regenerates its other sections. Takes the undo step, repaints and shows the new
// measures of the last changed shape in the status line when anything changed; otherwise says
// in the status line which shapes can be transformed.
template <typename Change>
bool transformShapes(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, bool takeSnapshot, Change change)
{
  if (shapes.empty()) return false;
  UndoStep step(ctx);
  ctx.RemoveIntersectionsOf(shapes);
  // Judged over the whole list before the loop, so every shape gets the same answer: one shape
  // that is no stitch hole makes it false for all.
  const bool holesOnly =
      std::all_of(shapes.begin(), shapes.end(), [](const TSK_Path* s) { return isKind(*s, TShapeKind::StitchHole); });
  TSK_Path* lastChanged = nullptr;
  for (TSK_Path* shape : shapes) {
    // A refused shape is skipped and the rest go on, so the result is true as soon as one shape
    // has changed.
    if (!change(*shape, holesOnly)) continue;
    lastChanged = shape;
    if (shape->FMandalaID > 0) UpdateMandalaCopies(ctx, *shape, true);
  }
  const bool changed = lastChanged != nullptr;
  if (changed) ctx.services.RefreshCanvas();
  // Runs even when no shape changed, because the intersections of the whole list were already
  // removed above.
  ctx.UpdateIntersectionsOf(shapes);
  if (!changed) {
    ctx.services.setStatusText(ctx.state.settings.translate("RotationLimitation"));
    return false;
  }
  // The status line shows one shape, the last: once, however many changed.
  ctx.services.ShowShapeInfo(*lastChanged);
  // Without takeSnapshot the document is only marked as modified, which is how SelectionTransforms
  // runs its changes.
  if (takeSnapshot)
    step.changed();
  else
    ctx.state.document.MarkModified(true);
  return true;
}

float dotRadiusOf(const EditContext& ctx)
{
  return ApplyStrokeDefs(ctx.state.paint.FIsBlackBackgroundMode).DotRadius;
}

} // namespace

bool RotateShapes(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, bool takeSnapshot, float degrees)
{
  // Tested before the centre is asked for; otherwise an empty list would fix a centre in the snap
  // state that later commands would then use.
  if (shapes.empty()) return false;
  const TPointF c = RotationCentreFor(ctx, shapes);
  const bool turned = transformShapes(ctx, shapes, takeSnapshot, [c, degrees](TSK_Path& shape, bool holesOnly) {
    return RotateShapeGeometry(shape, c, degrees, holesOnly);
  });
  if (turned && shapes.size() == 1 && isKind(*shapes.front(), TShapeKind::Text))
    ctx.services.showTextRotation(shapes.front()->FRotation);
  return turned;
}

bool RotateSelectedShapes(const EditContext& ctx, bool takeSnapshot, float degrees)
{
  return RotateShapes(ctx, ctx.GetSelectedShapes(false, false), takeSnapshot, degrees);
}

bool ScaleShapes(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, bool takeSnapshot, float sx, float sy)
{
  if (shapes.empty()) return false;
  const TPointF c = RotationCentreFor(ctx, shapes);
  return transformShapes(ctx, shapes, takeSnapshot, [&ctx, c, sx, sy](TSK_Path& shape, bool holesOnly) {
    if (!ScaleShapeGeometry(shape, c, sx, sy, holesOnly)) return false;
    // Regenerating the sections only turns and places templates and texts: their outlines in the
    // other sections are scaled here, each about its own centre.
    if (shape.FMandalaID > 0)
      for (TSK_Path* other : GetShapesOfMandala(ctx.document().items(), shape.FMandalaID)) {
        // The shape itself has just been scaled about c; scaling it here again would turn a ratio
        // of 2 into 4.
        if (other == &shape) continue;
        // A text keeps no centre of its own up to date: the middle of its outline is it.
        if (isKind(*other, TShapeKind::Other))
          ScaleTemplateShape(*other, other->GetCenter(), sx, sy);
        else if (isKind(*other, TShapeKind::Text))
          ScaleTemplateShape(*other, other->getBoundary(false).center(), sx, sy);
      }
    return true;
  });
}

bool ScaleSelectedShapes(const EditContext& ctx, bool takeSnapshot, float sx, float sy)
{
  return ScaleShapes(ctx, ctx.GetSelectedShapes(false, false), takeSnapshot, sx, sy);
}

bool FlipSelectedShapes(const EditContext& ctx, bool horizontally)
{
  const std::vector<TSK_Path*> shapes = ctx.GetSelectedShapes(false, false);
  if (shapes.empty()) {
    ctx.services.RefreshCanvas();
    return false;
  }
  UndoStep step(ctx);
  // The mirror line runs through the middle of the common bounds. The kept rotation centre is
  // neither used nor set, so a flip doesn't disturb a series of turns.
  const TPointF c = GetBoundsOfShapes(shapes).center();
  const float dotRadius = dotRadiusOf(ctx);
  bool flipped = false;
  ctx.RemoveIntersectionsOf(shapes);
  // The call stands left of the || on purpose: the other way round, the first success would
  // short-circuit and leave the remaining shapes unflipped.
  for (TSK_Path* shape : shapes) flipped = FlipShapeGeometry(*shape, c, horizontally, dotRadius) || flipped;
  ctx.UpdateIntersectionsOf(shapes);
  for (TSK_Path* shape : shapes)
    if (shape->FMandalaID > 0) UpdateMandalaCopies(ctx, *shape, true);
  ctx.services.RefreshCanvas();
  if (flipped) step.changed();
  return flipped;
}

namespace {

// The distance that brings box b to the chosen edge or middle of r. With r from 0 to 100 and b
// from 20 to 40 across, Left gives -20, Right 60 and MiddleH 50 - 30 = 20. The other coordinate is
// always 0.
TPointF alignmentOffset(Alignment how, const TRectF& r, const TRectF& b)
{
  switch (how) {
  case Alignment::Left:
    return {r.Left - b.Left, 0.0f};
  case Alignment::Right:
    return {r.Right - b.Right, 0.0f};
  case Alignment::MiddleH:
    return {(r.Left + r.Right) / 2.0f - (b.Left + b.Right) / 2.0f, 0.0f};
  case Alignment::MiddleV:
    return {0.0f, (r.Top + r.Bottom) / 2.0f - (b.Top + b.Bottom) / 2.0f};
  case Alignment::Top:
    return {0.0f, r.Top - b.Top};
  case Alignment::Bottom:
    return {0.0f, r.Bottom - b.Bottom};
  }
  return {};
}

} // namespace

bool AlignSelectedShapes(const EditContext& ctx, Alignment how)
{
  const std::vector<TSK_Path*> shapes = ctx.GetSelectedShapes(false, false);
  if (shapes.size() < 2) return false;
  UndoStep step(ctx);
  BusyCursor busy(ctx.services);
  const TRectF r = GetBoundsOfShapes(shapes);
  // Members of the selected shapes' groups, gathered in one pass over the document.
  std::unordered_map<int32_t, std::vector<TSK_Path*>> groups;
  // Seeding the map with the selected groups' ids lets the pass over the document collect only
  // those groups. Members that aren't selected are gathered too, so they count towards the group's
  // bounds.
  for (const TSK_Path* shape : shapes)
    if (shape->FGroupID > 0) groups.emplace(shape->FGroupID, std::vector<TSK_Path*>{});
  if (!groups.empty())
    for (TSK_Path* shape : ctx.document())
      if (const auto it = groups.find(shape->FGroupID); shape->FGroupID > 0 && it != groups.end())
        it->second.push_back(shape);
  std::unordered_map<int32_t, TRectF> groupBounds;
  for (const auto& [id, members] : groups) groupBounds[id] = GetBoundsOfShapes(members);

  // All offsets are worked out before the first move, because a move may regenerate mandala
  // sections and so alter boxes still to be read. Selected members of one group share its box and
  // therefore the offset: aligned left to 0, members starting at 10 and 25 in a group starting at
  // 10 both move by -10 and stay 15 apart.
  std::vector<TPointF> offsets;
  offsets.reserve(shapes.size());
  for (TSK_Path* shape : shapes)
    offsets.push_back(
        alignmentOffset(how, r, shape->FGroupID > 0 ? groupBounds[shape->FGroupID] : shape->getBoundary(false)));
  ctx.RemoveIntersectionsOf(shapes);
  for (size_t i = 0; i < shapes.size(); ++i) MoveShapeBy(ctx, *shapes[i], offsets[i], true);
  ctx.UpdateIntersectionsOf(shapes);
  ctx.state.selection.FFirstSelection = nullptr;
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

bool MakeSelectedLineAxisAligned(const EditContext& ctx, bool vertical)
{
  const TSK_Path* line = ctx.state.selection.FLastRightClickMousePosItem;
  // The shape under the right click may have left the document since the menu opened.
  if (!line || !isKind(*line, TShapeKind::Line) || ctx.document().indexOf(line) < 0) return false;
  const TPointF v = line->FEndPt - line->FStartPt;
  // The angle has no sign and can reach 180 degrees. Above 90 the opposite direction of the axis
  // is nearer: 170 becomes -10, so the line turns by 10 degrees instead of being swung round.
  float a = AngleBetweenVectors(v, vertical ? TPointF(0, 100) : TPointF(100, 0));
  if (a > 90.0f) a -= 180.0f;
  // Both turning directions are tried, and the one leaving less of the line across the axis wins.
  // For v = (10, 10) and the horizontal axis, one 45 degree turn leaves about 0 in y and the other
  // about 14.1.
  const TPointF plus = RotateDirection(v, a);
  const TPointF minus = RotateDirection(v, -a);
  const auto across = [vertical](TPointF d) { return std::fabs(vertical ? d.x : d.y); };
  const float angle = across(plus) < across(minus) ? a : -a;
  // The line only supplies the angle; the turn applies to the whole selection, about its rotation
  // centre.
  return RotateSelectedShapes(ctx, true, angle);
}

void SetRotationCentreByHand(const EditContext& ctx)
{
  EditorState& s = ctx.state;
  // A snap point takes precedence; without one the last mouse position is converted from screen to
  // drawing coordinates. With the flag set below, RotationCentreFor returns this point instead of
  // computing one.
  s.snap.FRotationCenter = s.snap.FStickyExists
                               ? s.snap.FStickyPoint
                               : ViewTransform{s.view.FScale, s.view.FOffset}.screenToWorld(s.input.FLastMousePos);
  s.snap.FIsRotationCenterSpecified = true;
  s.snap.FIsSnapPointManuallySet = true;
}

std::optional<float> ParseTypedNumber(std::string_view text)
{
  // A decimal comma reads as a point; the whole text must then be one number.
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  const std::optional<double> value = parseNumber(s);
  // The check is made on the float, since a value such as 1e300 is finite as a double but not
  // after the conversion.
  if (!value || !std::isfinite(float(*value))) return std::nullopt;
  return float(*value);
}

bool RotateByTypedAngle(const EditContext& ctx, std::string_view text)
{
  const std::optional<float> angle = ParseTypedNumber(text);
  // Both limits are excluded: 359.5 passes, while 360 and 0 are refused because they would leave
  // the shapes where they are.
  if (!angle || *angle <= -360.0f || *angle >= 360.0f || *angle == 0.0f) return false;
  return RotateSelectedShapes(ctx, true, *angle);
}

bool ScaleByTypedRatio(const EditContext& ctx, std::string_view text, ScaleAxes axes)
{
  const std::optional<float> ratio = ParseTypedNumber(text);
  // Here the limits themselves are accepted, so 0.1 and 10 pass. Zero and negative ratios fall
  // below the range, so typing can neither collapse nor mirror a shape.
  if (!ratio || *ratio < 0.1f || *ratio > 10.0f) return false;
  // The axis left out keeps the factor 1: a ratio of 2 with Vertical gives sx = 1 and sy = 2.
  const float sx = axes == ScaleAxes::Vertical ? 1.0f : *ratio;
  const float sy = axes == ScaleAxes::Horizontal ? 1.0f : *ratio;
  return ScaleSelectedShapes(ctx, true, sx, sy);
}

void SelectionTransforms::RotateSelectedShapes(float degrees)
{
  // The namespace has to be spelled out, because inside the class the member's name hides the free
  // function.
  skivora::RotateSelectedShapes(m_ctx, false, degrees);
}

void SelectionTransforms::ScaleSelectedShapes(float sx, float sy)
{
  skivora::ScaleSelectedShapes(m_ctx, false, sx, sy);
}

} // namespace skivora
