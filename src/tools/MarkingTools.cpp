/*
 * Turns clicks into small lines, dots and template copies laid over shapes that are already drawn.
 * The geometry is worked out first, by PlanTickMark, nearestDistanceCrossing and
 * CenterLineSegments, and addMarkLine then adds the result to the document with the current pen.
 * Distance marks and centre lines both keep their first click in the shared Clicked_Points, so a
 * point left there counts as the start of the next measurement. Undo snapshots follow once a shape
 * is in place.
 */
#include "tools/MarkingTools.h"

#include "canvas/EditingQueries.h"
#include "canvas/HitTest.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SnapState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

// Control points of the nearest shape count as centre-line points this near (mm).
constexpr float kShapePointTolerance = 0.01f;

// Kinds a distance can be measured on. Other shapes are passed over, both when looking for an
// outline under an origin and when the marking circle is crossed with the shapes there.
bool isOutlineKind(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::Line) || isKind(shape, TShapeKind::Bezier) || isKind(shape, TShapeKind::Ellipse) ||
         isKind(shape, TShapeKind::Arc);
}

TPointF unit(TPointF v)
{
  // A zero vector comes back as zero instead of being divided by zero, so coincident points lead
  // to marks without length rather than to NaN coordinates.
  const float len = std::hypot(v.x, v.y);
  return len > 0 ? TPointF{v.x / len, v.y / len} : TPointF{0, 0};
}

// (x, y) turned by +90 degrees (clockwise on screen, y down).
TPointF turned(TPointF v)
{
  return {-v.y, v.x};
}

// A LINE with the current pen, snapped to an axis when nearly on one, with its intersections.
TSK_Path* addMarkLine(const EditContext& ctx, TPointF a, TPointF b, bool select)
{
  std::unique_ptr<TSK_Path> line = ctx.newShape();
  line->drawLinePath(a, b);
  // Snapped before the line joins the document, so the intersections found below belong to its
  // final position.
  SnapLineToAxis(*line, LineAxis::Automatic, kMarkAxisTolerance, true);
  line->SetSelected(select);
  // Ownership passes to the document here; the callers go on with the raw pointer it returns.
  TSK_Path* added = ctx.addToDocument(std::move(line));
  ctx.UpdateIntersectionsOf(added);
  return added;
}

// The first shape of each end (the shape of a shape end, the first of an intersection).
TSK_Path* firstShapeOf(const TEdgeDraggingInfo& end)
{
  if (end.FSKPath) return end.FSKPath;
  if (end.FIntersection) return end.FIntersection->FPath1 ? end.FIntersection->FPath1 : end.FIntersection->FPath2;
  return nullptr;
}

// Null is ignored, and the order of first appearance is kept because it decides ties in
// nearestDistanceCrossing.
void addOnce(std::vector<TSK_Path*>& list, TSK_Path* shape)
{
  if (shape && std::find(list.begin(), list.end(), shape) == list.end()) list.push_back(shape);
}

// The shapes at the ends about the origin, each with the shapes joined to it.
std::vector<TSK_Path*> outlineAt(const EditContext& ctx, TPointF origin)
{
  std::vector<TSK_Path*> outline;
  for (const TEdgeDraggingInfo& end : ctx.GetEdgeDragInfos(origin)) {
    std::vector<TSK_Path*> own;
    if (end.FSKPath) own.push_back(end.FSKPath);
    if (end.FIntersection) {
      addOnce(own, end.FIntersection->FPath1);
      addOnce(own, end.FIntersection->FPath2);
    }
    for (TSK_Path* shape : own) {
      addOnce(outline, shape);
      std::vector<TSK_Path*> joined;
      // Joined shapes are included so the marking circle can still meet the outline when the piece
      // at the origin is shorter than the marking distance.
      CollectConnectedShapes(ctx.state.document.FIntersections, shape, joined, true);
      for (TSK_Path* j : joined) addOnce(outline, j);
    }
  }
  return outline;
}

struct DistanceCrossing {
  TPointF point;
  TSK_Path* shape = nullptr;
};

// The crossing of the marking circle about the origin with the outline there nearest to p
// (the first on a tie).
std::optional<DistanceCrossing> nearestDistanceCrossing(const EditContext& ctx, TPointF origin, TPointF p,
                                                        float distance)
{
  // The negated comparison refuses NaN along with zero and negative distances.
  if (!(distance > 0) || !std::isfinite(distance)) return std::nullopt;
  TSK_Path circle(0, 0xFF000000, 1.0f, TStrokeDash::Solid, -1);
  // Width and height are full sizes, so a distance of 3 gives a 6 by 6 circle of radius 3. The
  // distance is therefore measured straight from the origin; along a curved piece the way to the
  // mark is longer.
  circle.drawEllipsePath(origin, 2 * distance, 2 * distance);
  std::optional<DistanceCrossing> best;
  float bestDistance = 0;
  for (TSK_Path* shape : outlineAt(ctx, origin)) {
    if (!isOutlineKind(*shape)) continue;
    for (const auto& rec : GetPathIntersections(&circle, shape)) {
      const float d = PointDistance(rec->FPoint, p);
      if (!best || d < bestDistance) {
        best = DistanceCrossing{rec->FPoint, shape};
        bestDistance = d;
      }
    }
  }
  return best;
}

} // namespace

TSK_Path* AddDotOrTemplate(const EditContext& ctx, TPointF p, bool select, const MarkingToolOptions& options,
                           const TemplatePlacer& place)
{
  TSK_Path* made = nullptr;
  // Both a shown template and a callable placer are needed; with either missing a dot is drawn.
  // The snapshot here belongs to the dot branch alone.
  if (options.repositoryTemplate && place) {
    made = place(*options.repositoryTemplate, p, {1, 0});
  } else {
    std::unique_ptr<TSK_Path> dot = ctx.newShape();
    dot->drawDotPath(p, options.dotRadius);
    made = ctx.addToDocument(std::move(dot));
    TakeUndoSnapshot(ctx);
  }
  if (!made) return nullptr;
  made->SetSelected(select);
  ctx.services.ShowShapeInfo(*made);
  ctx.services.RefreshCanvas();
  return made;
}

// The tick is centred on p at right angles to the direction found there. With direction (1, 0), p
// = (10, 5) and a length of 3 the normal is (0, 1), which gives a = (10, 6.5) and b = (10, 3.5).
std::optional<TickMarkPlan> PlanTickMark(TSK_Path& shape, TPointF p, const MarkingToolOptions& options)
{
  TSK_Path* found = nullptr;
  TPointF d;
  if (!FindNearestPathVertex({&shape}, p, found, d) || !found) return std::nullopt;
  const float length = options.repositoryTemplate ? kTemplateTickLength : options.markLength;
  const TPointF n = turned(d);
  TickMarkPlan plan;
  plan.shape = &shape;
  plan.point = p;
  plan.direction = d;
  plan.a = p + n * (length / 2);
  plan.b = p - n * (length / 2);
  return plan;
}

TSK_Path* AddTickMark(const EditContext& ctx, TSK_Path& shape, TPointF p, const MarkingToolOptions& options,
                      const TemplatePlacer& place)
{
  // Planned before anything is added, so a point off the shape leaves the document as it was.
  const std::optional<TickMarkPlan> plan = PlanTickMark(shape, p, options);
  if (!plan) return nullptr;
  TSK_Path* line = addMarkLine(ctx, plan->a, plan->b, false);
  if (options.repositoryTemplate && place) place(*options.repositoryTemplate, p, plan->direction);
  return line;
}

TSK_Path* AddDistanceMarks(const EditContext& ctx, const CanvasQueryContext& query, TPointF p,
                           const MarkingToolOptions& options, const TemplatePlacer& place)
{
  EditorState& s = ctx.state;
  std::vector<TPointF>& picked = s.input.Clicked_Points;
  const bool sticky = s.snap.FStickyExists;
  const std::vector<TEdgeDraggingInfo> ends = ctx.GetEdgeDragInfos(sticky ? s.snap.FStickyPoint : p);
  // k counts the picks made before this click. Setting an origin brings it to 1 and ends the call;
  // a click with an origin already set brings it to 2 and goes on to the mark.
  size_t k = picked.size();

  // A click on another end or intersection starts the measurement again from there.
  if (!picked.empty() && !ends.empty()) {
    // The old origin is also taken back out of k, so this click runs as a first click: 1 - 1 + 1 =
    // 1, and no mark is made.
    picked.clear();
    p = s.snap.FStickyPoint;
    k -= 1;
  }
  if (picked.empty() && sticky) {
    const TPointF origin = s.snap.FStickyPoint;
    picked.push_back(origin);
    const std::vector<TEdgeDraggingInfo> atOrigin = ctx.GetEdgeDragInfos(origin);
    const bool onOutline = std::any_of(atOrigin.begin(), atOrigin.end(), [](const TEdgeDraggingInfo& end) {
      return end.FIntersection || (end.FSKPath && isOutlineKind(*end.FSKPath));
    });
    if (!onOutline) {
      // An origin that is no end: a red tick shows where the measurement starts until the mark.
      TSK_Path* last = nullptr;
      // The tick does more than show the place: its intersection with the outline lets outlineAt
      // find a shape at this origin on the next click.
      for (TSK_Path* shape : ShapesAtPoint(query, ctx.document(), false, origin, false, false, false))
        if (isOutlineKind(*shape))
          if (TSK_Path* tick = AddTickMark(ctx, *shape, origin, options)) last = tick;
      if (last) {
        // An earlier temporary tick has to go before the pointer to it is overwritten.
        s.DropTemporaryShape();
        last->FColor = kTemporaryTickColor;
        s.editing.FTempDistMarkLine = last;
      }
      ctx.services.RefreshCanvas();
    }
    if (options.markOrigins && !atOrigin.empty()) {
      if (TSK_Path* first = firstShapeOf(atOrigin.front())) AddTickMark(ctx, *first, origin, options, place);
      TakeUndoSnapshot(ctx);
    }
  }
  k += 1;
  if (k <= 1 || picked.empty()) return nullptr;

  const TPointF origin = picked.front();
  const std::optional<DistanceCrossing> crossing = nearestDistanceCrossing(ctx, origin, p, options.markingDistance);
  // Without a crossing the origin stays picked, so another click can try again.
  if (!crossing) return nullptr;
  TSK_Path* tick = AddTickMark(ctx, *crossing->shape, crossing->point, options, place);
  picked.clear();
  // Dropped after the crossing was looked up, since that search may rest on the temporary tick's
  // intersection.
  if (s.DropTemporaryShape()) ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  // The new mark becomes the next origin: from 0 with a distance of 3, clicks onward along a
  // straight line mark 3, 6 and 9.
  if (options.continuous) picked.push_back(crossing->point);
  return tick;
}

std::optional<TickMarkPlan> PreviewDistanceMark(const EditContext& ctx, const CanvasQueryContext& query, TPointF p,
                                                const MarkingToolOptions& options)
{
  (void)query;
  const std::vector<TPointF>& picked = ctx.state.input.Clicked_Points;
  if (picked.empty()) return std::nullopt;
  // The same search and plan as the click uses, so both arrive at the same crossing for a given
  // origin and p.
  const std::optional<DistanceCrossing> crossing =
      nearestDistanceCrossing(ctx, picked.front(), p, options.markingDistance);
  if (!crossing) return std::nullopt;
  return PlanTickMark(*crossing->shape, crossing->point, options);
}

bool AddCenterLinePoint(const EditContext& ctx, const CanvasQueryContext& query, const SnapSettings& snap, TPointF p,
                        bool select, const MarkingToolOptions& options)
{
  bool accepted = !ctx.GetEdgeDragInfos(p).empty();
  if (!accepted) {
    bool single = false;
    // Each axis is compared on its own, which accepts a square of 0.02 mm around the control
    // point. The point stored is p as clicked, not q.
    for (TPointF q : GetNearestShapePoints(query, snap, p, single))
      if (std::fabs(q.x - p.x) <= kShapePointTolerance && std::fabs(q.y - p.y) <= kShapePointTolerance) {
        accepted = true;
        break;
      }
  }
  if (!accepted) return false;
  std::vector<TPointF>& picked = ctx.state.input.Clicked_Points;
  picked.push_back(p);
  if (picked.size() >= 2) {
    const TPointF a = picked[0];
    const TPointF b = picked[1];
    picked.clear();
    AddCenterLine(ctx, a, b, select, options.drawEdges, options.dividingCount, options.centerLineLength);
    ctx.services.RefreshCanvas();
  }
  return true;
}

// For a = (0, 0), b = (20, 0), n = 2 and length 40 the step is (10, 0) and the normal (0, 1), so
// without edges one line remains, from (10, 20) to (10, -20). With n = 1 and no edges the result
// is empty.
std::vector<std::pair<TPointF, TPointF>> CenterLineSegments(TPointF a, TPointF b, bool edges, int n, float length)
{
  n = std::max(n, 1);
  const TPointF step = (b - a) / float(n);
  const TPointF m = turned(unit(b - a));
  std::vector<std::pair<TPointF, TPointF>> out;
  for (int i = 0; i <= n; ++i) {
    if (!edges && (i == 0 || i == n)) continue;
    const TPointF at = a + step * float(i);
    out.emplace_back(at + m * (length / 2), at - m * (length / 2));
  }
  return out;
}

std::vector<TSK_Path*> AddCenterLine(const EditContext& ctx, TPointF a, TPointF b, bool select, bool edges, int n,
                                     float length)
{
  std::vector<TSK_Path*> made;
  // n = 4 without edges gives three lines, each undone by itself. The axis snapping in addMarkLine
  // may turn a line slightly away from its planned position.
  for (const auto& [from, to] : CenterLineSegments(a, b, edges, n, length)) {
    made.push_back(addMarkLine(ctx, from, to, select));
    TakeUndoSnapshot(ctx);
  }
  return made;
}

} // namespace skivora
