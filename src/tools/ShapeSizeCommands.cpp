/*
 * Gives typed lengths, sizes and angles to the selected shapes by redrawing their paths in place.
 * The line length and ellipse size commands share one loop that handles intersections, undo and
 * the status line. Changing an angle takes two calls: the first finds the corner and measures it,
 * the second swings one of the two lines using that result. The size dialog has a loop of its own,
 * because it also deselects shapes of other kinds and updates mandala copies.
 */
#include "tools/ShapeSizeCommands.h"

#include "canvas/HitTest.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/OutlineIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/MandalaCopies.h"

#include <cmath>

namespace skivora {
namespace {

// Runs change on each selected shape of the kind; change answers whether it altered the shape.
// Intersections are dropped before and renewed after, so the list never names stale points. The
// status line shows the last shape changed with its new size, not the size it had.
template <typename Change> bool changeSelected(const EditContext& ctx, TShapeKind kind, Change change)
{
  UndoStep step(ctx);
  std::vector<TSK_Path*> changed;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    if (!isKind(*shape, kind)) continue;
    ctx.RemoveIntersectionsOf(shape);
    if (change(*shape)) changed.push_back(shape);
    // Runs for unchanged shapes too, since their intersections were dropped before the change was
    // tried.
    ctx.UpdateIntersectionsOf(shape);
  }
  if (changed.empty()) return false;
  ctx.services.RefreshCanvas();
  step.changed();
  ctx.services.ShowShapeInfo(*changed.back());
  return true;
}

} // namespace

bool ApplyLineLength(const EditContext& ctx, float length)
{
  return changeSelected(ctx, TShapeKind::Line, [length](TSK_Path& line) {
    const TPointF start = line.FStartPt;
    // A line from (0, 0) to (3, 4) given the length 10 has the direction (0.6, 0.8) and now ends
    // at (6, 8).
    const TPointF end = start + UnitVector(start, line.FEndPt) * length;
    if (end == line.FEndPt) return false;
    line.drawLinePath(start, end);
    return true;
  });
}

bool ApplyEllipseSize(const EditContext& ctx, float width, float height)
{
  return changeSelected(ctx, TShapeKind::Ellipse, [width, height](TSK_Path& ellipse) {
    if (ellipse.FWidth == width && ellipse.FHeight == height) return false;
    ellipse.drawEllipsePath(ellipse.FCenter, width, height);
    return true;
  });
}

namespace {

constexpr float kSamePointMm = 0.01f;

// The line's direction away from the corner.
TPointF awayFrom(const TSK_Path& line, TPointF corner)
{
  // If the start is not within 0.01 mm of the corner, the end is taken to be the one there, so the
  // result points from the corner along the line in either case.
  return IsSamePoint(line.FStartPt, corner, kSamePointMm) ? UnitVector(line.FStartPt, line.FEndPt)
                                                          : UnitVector(line.FEndPt, line.FStartPt);
}

// Intersections lying at p.
size_t intersectionsAt(const EditContext& ctx, TPointF p)
{
  std::vector<TIntersection*> found;
  IntersectionsAtPoint(ctx.state.document.FIntersections, p, found);
  return found.size();
}

} // namespace

std::optional<LineAngleEdit> SelectedLineAngle(const EditContext& ctx)
{
  LineAngleEdit edit;
  if (!GetTwoSelectedLines(ctx.document(), edit.first, edit.second)) return std::nullopt;
  if (!CalcLinesCrossPoint(edit.first->FStartPt, edit.first->FEndPt, edit.second->FStartPt, edit.second->FEndPt,
                           edit.corner))
    return std::nullopt;
  edit.angle = AngleBetweenVectors(awayFrom(*edit.first, edit.corner), awayFrom(*edit.second, edit.corner));
  return edit;
}

bool ApplyLineAngle(const EditContext& ctx, const LineAngleEdit& edit, float newAngle)
{
  if (std::fabs(double(newAngle) - double(edit.angle)) <= 1e-16) return false;
  TShapeList& document = ctx.document();
  // The edit holds plain pointers from an earlier call. Both are looked up in the document before
  // they are followed, so a line removed in the meantime ends the command.
  if (document.indexOf(edit.first) < 0 || document.indexOf(edit.second) < 0) return false;
  const TPointF p = edit.corner;
  const TIntersections& intersections = ctx.state.document.FIntersections;
  bool isStart = false;
  const int atFirst = CountIntersectionsAtLineEnd(intersections, *edit.first, p, isStart);
  const int atSecond = CountIntersectionsAtLineEnd(intersections, *edit.second, p, isStart);
  TSK_Path* moving = edit.first;
  TSK_Path* fixed = edit.second;
  // The first line moves unless the second has the lower count, or the counts are equal and the
  // second has the larger id. With counts 2 and 1 the second moves; with 1 and 1 and ids 5 and 9,
  // the line with id 9 moves.
  if (atSecond < atFirst || (atSecond == atFirst && edit.second->ID() > edit.first->ID())) std::swap(moving, fixed);
  const TPointF r = awayFrom(*fixed, p);
  const float length = PointDistance(moving->FStartPt, moving->FEndPt);
  // The side the moving line lies on: its far end is r turned by +a, or by -a.
  const TPointF plus = p + RotateDirection(r, edit.angle) * length;
  // The measured angle has no sign, so the side is found by trial. If turning by +30 lands on an
  // end of the moving line, a new angle of 45 is applied as +45, otherwise as -45.
  const bool onPlusSide =
      IsSamePoint(plus, moving->FStartPt, kSamePointMm) || IsSamePoint(plus, moving->FEndPt, kSamePointMm);
  const float sign = onPlusSide ? 1.0f : -1.0f;

  UndoStep step(ctx);
  ctx.RemoveIntersectionsOf(moving);
  // The moving line is redrawn starting at the corner, so a line that used to end there now runs
  // the other way.
  moving->drawLinePath(p, p + RotateDirection(r, sign * newAngle) * length);
  ctx.UpdateIntersectionsOf(moving);
  ctx.services.RefreshCanvas();
  ctx.services.ShowShapeInfo(*moving);
  step.changed();
  return true;
}

bool ApplyShapeSize(const EditContext& ctx, TSK_Path& reference, const ShapeSizeValues& values)
{
  UndoStep step(ctx);
  const TShapeKind kind = reference.Kind();
  // Measured before the loop because the reference may itself be selected: once it is redrawn, its
  // own length would no longer serve the comparison for the lines after it.
  const float referenceLength = PointDistance(reference.FStartPt, reference.FEndPt);
  std::vector<TSK_Path*> changed;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    if (shape->Kind() != kind) {
      // Deselection happens even when no shape ends up changing.
      shape->SetSelected(false);
      continue;
    }
    bool change = false;
    switch (kind) {
    case TShapeKind::Line: {
      const float length = values.lineLength;
      if (std::fabs(double(length) - double(referenceLength)) <= 1e-16) break;
      const TPointF u = UnitVector(shape->FStartPt, shape->FEndPt);
      // The end where more shapes meet stays where it is.
      if (intersectionsAt(ctx, shape->FStartPt) < intersectionsAt(ctx, shape->FEndPt)) {
        // The intersections are dropped only after both ends have been counted, since the choice
        // of the fixed end depends on them. On equal counts the start stays.
        ctx.RemoveIntersectionsOf(shape);
        shape->drawLinePath(shape->FEndPt - u * length, shape->FEndPt);
      } else {
        ctx.RemoveIntersectionsOf(shape);
        shape->drawLinePath(shape->FStartPt, shape->FStartPt + u * length);
      }
      change = true;
      break;
    }
    case TShapeKind::Ellipse:
      if (std::fabs(values.ellipseWidth - shape->FWidth) <= 0.001f) break;
      ctx.RemoveIntersectionsOf(shape);
      shape->drawEllipsePath(shape->FCenter, values.ellipseWidth, values.ellipseWidth);
      change = true;
      break;
    case TShapeKind::Arc: {
      if (std::fabs(values.arcAngle - shape->FSweepAngle) <= 0.001f &&
          std::fabs(values.arcRadius - shape->FWidth) <= 0.001f)
        break;
      const TPointF c = shape->FCenter;
      // The start moves along its own ray and the end is turned from the new start; the old end is
      // not used. With the centre (0, 0), start (5, 0), radius 10 and angle 90, the start becomes
      // (10, 0) and the end lies a quarter turn from it.
      const TPointF start = c + UnitVector(c, shape->FStartPt) * values.arcRadius;
      const TPointF end = RotatePointAround(start, c, values.arcAngle);
      ctx.RemoveIntersectionsOf(shape);
      shape->drawArcPath(c, {values.arcRadius, values.arcRadius}, start, end, values.arcAngle);
      change = true;
      break;
    }
    default:
      break;
    }
    if (!change) continue;
    changed.push_back(shape);
    if (shape->FMandalaID > 0)
      UpdateMandalaCopies(ctx, *shape, true);
    else
      ctx.UpdateIntersectionsOf(shape);
  }
  if (changed.empty()) return false;
  ctx.services.RefreshCanvas();
  step.changed();
  ctx.services.ShowShapeInfo(reference);
  return true;
}

} // namespace skivora
