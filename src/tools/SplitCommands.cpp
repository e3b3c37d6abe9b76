/*
 * Splits a shape in two at a point and handles the click that asks for it. The click goes through
 * the shapes under it: a Bézier curve is cut near the click itself, a line, arc or circle only at
 * a nearby intersection. The original shape is shortened in place and the remainder joins the
 * document as a new shape. Mandala members are detached once both parts are in place. Undo and
 * repainting belong to the click handler, so other callers of the split functions must see to both
 * themselves.
 */
#include "tools/SplitCommands.h"

#include "canvas/CanvasQueryContext.h"
#include "canvas/HitTest.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"
#include "tools/ShapeCutting.h"

#include <cmath>
#include <limits>

namespace skivora {
namespace {

// A crossing splits a line or arc when the click lies nearer than this (canvas pixels).
constexpr float kCrossingReachPx = 12.0f;

bool isSplitCandidate(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::Line) || isKind(shape, TShapeKind::Bezier) || isKind(shape, TShapeKind::Arc) ||
         IsCircle(shape);
}

// Adds the second part on the first part's layer, renews both parts' intersections and selects
// them.
TSK_Path* addSecondPart(const EditContext& ctx, TSK_Path& first, std::unique_ptr<TSK_Path> second)
{
  // The plain pointer is taken before ownership passes to the document, because the unique_ptr is
  // empty after the move.
  TSK_Path* added = second.get();
  ctx.document().add(std::move(second), first.FLayerID);
  ctx.RemoveIntersectionsOf(&first);
  ctx.UpdateIntersectionsOf(std::vector<TSK_Path*>{&first, added});
  first.SetSelected(true);
  added->SetSelected(true);
  return added;
}

} // namespace

bool SplitShapeAt(const EditContext& ctx, TSK_Path& shape, TPointF point)
{
  if (IsCircle(shape)) {
    const TPointF centre = shape.GetCenter();
    const float r = PointDistance(centre, point);
    // Written as a negation so that a radius that is not a number is refused along with zero.
    if (!(r > 0.0f)) return false;
    ctx.RemoveIntersectionsOf(&shape);
    // The radius is measured from the centre to the given point, so the arc's joined start and end
    // lie exactly there.
    shape.drawArcPath(centre, {r, r}, point, point, 360.0f);
    ctx.UpdateIntersectionsOf(&shape);
    shape.SetSelected(true);
    // A full-turn arc among its old section circles would be neither: it leaves the mandala.
    if (shape.FMandalaID > 0) DetachFromMandala(ctx, shape, nullptr);
    return true;
  }
  if (IsSamePoint(point, shape.FStartPt, 0.0f) || IsSamePoint(point, shape.FEndPt, 0.0f)) return false;

  TSK_Path* partner = nullptr;
  if (isKind(shape, TShapeKind::Line)) {
    auto copy = shape.createCopy();
    copy->updateId(ctx.document().getNextID());
    // The second part is drawn first, while the shape still has its old end. Splitting (0, 0) to
    // (10, 0) at (4, 0) gives the copy 4 to 10, then shortens the shape to 0 to 4.
    copy->drawLinePath(point, shape.FEndPt);
    shape.drawLinePath(shape.FStartPt, point);
    partner = addSecondPart(ctx, shape, std::move(copy));
  } else if (isKind(shape, TShapeKind::Arc)) {
    ArcCutPieces pieces = TrimArcAtPoint(shape, point, point);
    // Both pieces must exist before the shape is touched, so a refused split leaves the arc as it
    // was.
    if (!pieces.before || !pieces.after) return false;
    const TSK_Path& first = *pieces.before;
    shape.drawArcPath(first.FCenter, {first.FWidth, first.FHeight}, first.FStartPt, first.FEndPt, first.FSweepAngle);
    pieces.after->updateId(ctx.document().getNextID());
    partner = addSecondPart(ctx, shape, std::move(pieces.after));
  } else {
    return false;
  }
  if (shape.FMandalaID > 0) DetachFromMandala(ctx, shape, partner);
  return true;
}

TSK_Path* SplitBezierAt(const EditContext& ctx, TSK_Path& shape, TPointF point)
{
  if (!isKind(shape, TShapeKind::Bezier)) return nullptr;
  // Dropped before the cut because the curve is shortened in place. If the cut is refused, the
  // unchanged curve gets its intersections back below.
  ctx.RemoveIntersectionsOf(&shape);
  std::unique_ptr<TSK_Path> second = SplitBezierCurve(shape, point);
  if (!second) {
    ctx.UpdateIntersectionsOf(&shape);
    return nullptr;
  }
  // The second part arrives with id 0 and needs one of its own before it joins the document.
  second->updateId(ctx.document().getNextID());
  TSK_Path* added = second.get();
  ctx.document().add(std::move(second), shape.FLayerID);
  ctx.UpdateIntersectionsOf(std::vector<TSK_Path*>{&shape, added});
  return added;
}

bool NearestIntersectionOn(const EditContext& ctx, const CanvasQueryContext& query, const TSK_Path& shape,
                           TPointF& point, float x, float y)
{
  float nearest = kCrossingReachPx;
  bool found = false;
  for (const auto& rec : ctx.state.document.FIntersections) {
    if (rec->FPath1 != &shape && rec->FPath2 != &shape) continue;
    // Measured in canvas pixels, so the reach looks the same at every zoom. Distances of 9, 5 and
    // 7 pick the crossing at 5; one at exactly 12 is refused. The output point is written only
    // when a crossing is found.
    const float d = PointDistance(query.WorldToScreen(rec->FPoint), TPointF{x, y});
    if (d >= nearest) continue;
    nearest = d;
    point = rec->FPoint;
    found = true;
  }
  return found;
}

bool SplitAtClick(const EditContext& ctx, const CanvasQueryContext& query, float x, float y)
{
  ctx.state.paint.FSplitNotSelectedWarning = false;
  const std::vector<TSK_Path*> hits = ShapesAtScreenPoint(query, ctx.document(), false, x, y, false, false, false);
  bool unselectedSeen = false;
  bool selectedSeen = false;
  for (TSK_Path* shape : hits) {
    if (!isSplitCandidate(*shape)) continue;
    if (!shape->FSelected) {
      unselectedSeen = true;
      continue;
    }
    selectedSeen = true;
    bool split = false;
    if (isKind(*shape, TShapeKind::Bezier)) {
      const TPointF at = query.ScreenToWorldSnapped({x, y});
      if (TSK_Path* second = SplitBezierAt(ctx, *shape, at)) {
        shape->SetSelected(true);
        second->SetSelected(true);
        // SplitShapeAt detaches the parts of the other kinds itself.
        if (shape->FMandalaID > 0) DetachFromMandala(ctx, *shape, second);
        split = true;
      }
    } else {
      TPointF at;
      // The split runs only after a crossing has filled in the point.
      split = NearestIntersectionOn(ctx, query, *shape, at, x, y) && SplitShapeAt(ctx, *shape, at);
    }
    // A selected candidate that cannot be split gives way to the next hit, and the first success
    // ends the loop, so one click makes at most one split.
    if (!split) continue;
    ctx.services.RefreshCanvas();
    TakeUndoSnapshot(ctx);
    return true;
  }
  if (!selectedSeen && unselectedSeen) {
    ctx.state.paint.FSplitNotSelectedWarning = true;
    ctx.services.RefreshCanvas();
  }
  // A candidate under the click uses the click up, split or not: it does not select either.
  return selectedSeen || unselectedSeen;
}

} // namespace skivora
