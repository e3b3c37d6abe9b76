/*
 * Finds and changes the selected shapes of a document and keeps the bounds of its groups for
 * drawing frames. The selection is a flag on each shape, so the queries scan the list in document
 * order, and the commands set flags or group ids directly, leaving repaint and undo to the caller.
 * Most filtered queries go through SelectedShapesAmong, which reduces a mandala to one copy.
 * GroupBoundsCache remembers what its last pass saw; update has to run before boundsOf, as
 * GetGroupBounds and PaintGroupBounds do, or changed group ids and boxes go unnoticed.
 */
#include "canvas/Selection.h"

#include "canvas/HitTest.h"
#include "canvas/ShapeBounds.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_set>

namespace skivora {
namespace {

bool isHole(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::StitchHole);
}

bool isExcluded(const TSK_Path& shape, bool excludeDots, bool excludeHoles)
{
  return (excludeDots && isKind(shape, TShapeKind::Dot)) || (excludeHoles && isHole(shape));
}

// ccw(A, B, C): C lies counter-clockwise of A→B in the drawing's axes, strictly.
bool ccw(const TPointF& a, const TPointF& b, const TPointF& c)
{
  return (c.y - a.y) * (b.x - a.x) > (b.y - a.y) * (c.x - a.x);
}

// The segments cross when the ends of each lie on different sides of the other. Two segments along
// the same horizontal or vertical line give false in all four tests, so a mere overlap does not
// count as a crossing.
bool segmentsCross(const TPointF& p1, const TPointF& p2, const TPointF& p3, const TPointF& p4)
{
  return ccw(p1, p3, p4) != ccw(p2, p3, p4) && ccw(p1, p2, p3) != ccw(p1, p2, p4);
}

// Left and top inclusive, right and bottom exclusive.
bool insideHalfOpen(const TRectF& r, const TPointF& p)
{
  return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom;
}

// The hole the thread runs to: the next linked hole, else the previous one.
TSK_Path* threadPartner(const TShapeList& document, const TSK_Path& hole)
{
  // A negative id means no link. A next id whose shape is not found also falls back to the
  // previous hole.
  TSK_Path* partner = hole.FNextStitchID >= 0 ? FindShapeById(document, hole.FNextStitchID) : nullptr;
  if (!partner && hole.FPrevStitchID >= 0) partner = FindShapeById(document, hole.FPrevStitchID);
  return partner;
}

} // namespace

// ---- queries ----

std::vector<TSK_Path*> SelectedShapesAmong(const std::vector<TSK_Path*>& everySelected, bool excludeDots,
                                           bool excludeHoles, int& FSelectionCount)
{
  // Taken before any filtering, so the count can be larger than the returned list: three copies of
  // one mandala and a dot, with dots excluded, give a count of 4 and a list of 1.
  FSelectionCount = int(everySelected.size());
  std::vector<TSK_Path*> selected;
  std::unordered_set<int32_t> mandalasTaken;
  for (TSK_Path* shape : everySelected) {
    if (shape->FMandalaID != 0 && mandalasTaken.count(shape->FMandalaID)) continue;
    // Tested before the mandala is marked as taken, so an excluded dot cannot use up its mandala's
    // place and a later copy of another kind can still stand for it.
    if (isExcluded(*shape, excludeDots, excludeHoles)) continue;
    selected.push_back(shape);
    if (shape->FMandalaID > 0) mandalasTaken.insert(shape->FMandalaID);
  }
  return selected;
}

std::vector<TSK_Path*> AllSelectedShapes(const TShapeList& document)
{
  std::vector<TSK_Path*> selected;
  for (TSK_Path* shape : document)
    if (shape->FSelected) selected.push_back(shape);
  return selected;
}

std::vector<TSK_Path*> GetSelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles,
                                         int& FSelectionCount)
{
  return SelectedShapesAmong(AllSelectedShapes(document), excludeDots, excludeHoles, FSelectionCount);
}

std::vector<TSK_Path*> GetSelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles)
{
  int count = 0;
  return GetSelectedShapes(document, excludeDots, excludeHoles, count);
}

int CountSelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles)
{
  int count = 0;
  for (const TSK_Path* shape : document)
    if (shape->FSelected && !isExcluded(*shape, excludeDots, excludeHoles)) ++count;
  return count;
}

std::vector<int32_t> GetSelectedGroupIDs(const TShapeList& document)
{
  return GroupIDsOf(AllSelectedShapes(document));
}

std::vector<int32_t> GroupIDsOf(const std::vector<TSK_Path*>& shapes)
{
  // Looked up in a set: a selection of thousands of groups costs no search of the ids so far.
  std::vector<int32_t> ids;
  std::unordered_set<int32_t> seen;
  for (const TSK_Path* shape : shapes)
    if (shape->FGroupID >= 1 && seen.insert(shape->FGroupID).second) ids.push_back(shape->FGroupID);
  return ids;
}

TSK_Path* GetSingleSelectedLineEllipseArc(const TShapeList& document)
{
  // Several shapes may be selected; only the first in document order decides. A Bézier ahead of a
  // line therefore gives null.
  const auto selected = GetSelectedShapes(document, true, true);
  if (selected.empty()) return nullptr;
  TSK_Path* first = selected.front();
  if (isKind(*first, TShapeKind::Line) || isKind(*first, TShapeKind::Ellipse) || isKind(*first, TShapeKind::Arc))
    return first;
  return nullptr;
}

bool IsCornerPair(const TSK_Path& a, const TSK_Path& b)
{
  if (a.isIdentical(b)) return false;
  const bool shareEnd = IsSamePoint(a.FStartPt, b.FStartPt, 0.0f) || IsSamePoint(a.FStartPt, b.FEndPt, 0.0f) ||
                        IsSamePoint(a.FEndPt, b.FStartPt, 0.0f) || IsSamePoint(a.FEndPt, b.FEndPt, 0.0f);
  if (!shareEnd) return false;
  const TPointF ua = UnitVector(a.FStartPt, a.FEndPt);
  const TPointF ub = UnitVector(b.FStartPt, b.FEndPt);
  // The second test catches lines drawn in opposite directions: (1, 0) and (-1, 0) differ, but
  // negating one makes them equal, so they form no corner. (1, 0) and (0, 1) pass both tests.
  return !IsSamePoint(ua, ub, 0.0f) && !IsSamePoint(ua, -ub, 0.0f);
}

bool GetTwoSelectedLines(const TShapeList& document, TSK_Path*& first, TSK_Path*& second)
{
  // Two copies of one mandala come back as a single shape and so never make a pair. On each false
  // return, first and second keep what the caller had in them.
  const auto selected = GetSelectedShapes(document, true, true);
  if (selected.size() != 2) return false;
  if (!isKind(*selected[0], TShapeKind::Line) || !isKind(*selected[1], TShapeKind::Line)) return false;
  if (!IsCornerPair(*selected[0], *selected[1])) return false;
  first = selected[0];
  second = selected[1];
  return true;
}

int CountShapesOnLayer(const TShapeList& document, int32_t layerId)
{
  return int(
      std::count_if(document.begin(), document.end(), [layerId](const TSK_Path* s) { return s->FLayerID == layerId; }));
}

std::vector<TSK_Path*> GetShapesOfGroup(const TShapeList& document, int32_t groupId)
{
  std::vector<TSK_Path*> members;
  for (TSK_Path* shape : document)
    if (shape->FGroupID == groupId) members.push_back(shape);
  return members;
}

std::vector<TSK_Path*> GetShapesOfMandala(const std::vector<TSK_Path*>& list, int32_t mandalaId)
{
  std::vector<TSK_Path*> members;
  for (TSK_Path* shape : list)
    if (shape->FMandalaID == mandalaId) members.push_back(shape);
  return members;
}

std::vector<TIntersection*> GetIntersectionsOfShape(const TIntersections& intersections, const TSK_Path* shape)
{
  // The pointers are borrowed from the intersection list and are valid only while it keeps those
  // records.
  std::vector<TIntersection*> found;
  for (const auto& rec : intersections)
    if (rec->FPath1 == shape || rec->FPath2 == shape) found.push_back(rec.get());
  return found;
}

std::vector<TSK_Path*> GetStitchingHoles(const TShapeList& document)
{
  std::vector<TSK_Path*> holes;
  for (TSK_Path* shape : document)
    if (isHole(*shape)) holes.push_back(shape);
  return holes;
}

std::vector<TSK_Path*> GetHolesOnSelection(const TShapeList& document, const std::vector<TSK_Path*>& shapes,
                                           std::unordered_set<const TSK_Path*>* shapesWithHoles)
{
  // A hole belongs to the outline it was pricked on within this distance (mm).
  constexpr float kHoleOnPathTolerance = 0.05f;
  std::vector<TSK_Path*> holes;
  // Visibility is tested first, so a hole on a hidden layer adds no shape to shapesWithHoles.
  for (TSK_Path* hole : GetStitchingHoles(document))
    if (document.GetlayerVisible(hole->FLayerID) &&
        FindPathThroughCenter(shapes, *hole, kHoleOnPathTolerance, shapesWithHoles))
      holes.push_back(hole);
  return holes;
}

std::string SelectedHolesCaption(std::string_view translatedLabel, size_t count)
{
  return std::string(translatedLabel) + std::to_string(count) + "  ";
}

bool FindPathThroughCenter(const std::vector<TSK_Path*>& list, TSK_Path& hole, float tolerance,
                           std::unordered_set<const TSK_Path*>* shapesWithHoles)
{
  const auto mark = [shapesWithHoles](const TSK_Path* shape) {
    if (shapesWithHoles) shapesWithHoles->insert(shape);
  };
  const TPointF centre = hole.GetCenter();
  bool found = false;
  for (TSK_Path* shape : list) {
    // An end on the centre settles the search at once: shapes later in the list are neither tested
    // nor marked. A hit on an interval below only ends the work on that shape, and the search goes
    // on to mark further shapes through the same hole.
    if (IsLineArcOrBezier(*shape) &&
        (IsSamePoint(shape->FStartPt, centre, 0.0f) || IsSamePoint(shape->FEndPt, centre, 0.0f))) {
      mark(shape);
      return true;
    }
    // The rectangles serve as pairs of points: the corners are the two ends of a straight piece,
    // in whatever order they come, so they must not be normalized here.
    for (const TRectF& piece : shape->getIntervals(false)) {
      const TPointF a = piece.topLeft();
      const TPointF b = piece.bottomRight();
      // A piece without length has no direction to measure a distance from.
      if (a == b) continue;
      float cross = 0.0f;
      if (IsPointNearSegment(a, b, centre, cross, tolerance)) {
        mark(shape);
        found = true;
        break;
      }
    }
  }
  return found;
}

// ---- commands ----

bool SelectConnectedChain(const CanvasQueryContext& ctx, TPointF canvasPoint, bool branch, ModifierKeys lastShift)
{
  TSK_Path* seed = nullptr;
  for (TSK_Path* shape :
       ShapesAtScreenPoint(ctx, ctx.PathList, false, canvasPoint.x, canvasPoint.y, true, false, false))
    if (IsLineArcOrBezier(*shape)) {
      seed = shape;
      break;
    }
  if (!seed) return false;

  // Starting with the seed in the visited set keeps the walk from selecting it or turning back
  // through it. Each shape enters the set once and adds one point to the queue, so closed outlines
  // end the loop too.
  std::unordered_set<const TSK_Path*> visited{seed};
  // Both ends are queued, so the chain grows in both directions from the seed.
  std::deque<TPointF> queue{seed->FStartPt, seed->FEndPt};
  bool selectedAny = false;
  while (!queue.empty()) {
    const TPointF at = queue.front();
    queue.pop_front();
    for (TSK_Path* candidate : ShapesNearPoint(ctx.PathList, at)) {
      if (!lastShift.alt && candidate->FLayerID != seed->FLayerID) continue;
      if (!IsOwnPaletteEntryVisible(*candidate, ctx.FPalletList)) continue;
      if (candidate->FPalletIndex != seed->FPalletIndex) continue;
      if (visited.count(candidate)) continue;
      candidate->SetSelected(true);
      visited.insert(candidate);
      // Goes on from the far end: a candidate from (0, 0) to (10, 0) met at (0, 0) queues (10, 0),
      // and one met at its end queues its start.
      queue.push_back(IsSamePoint(candidate->FStartPt, at, 0.0f) ? candidate->FEndPt : candidate->FStartPt);
      selectedAny = true;
      // Reached only after a candidate passed the filters, so shapes of another layer or line type
      // do not use up the one way out.
      if (!branch) break;
    }
  }
  return selectedAny;
}

bool SetGroupSelected(const TShapeList& document, int32_t groupId, bool value)
{
  bool changed = false;
  for (TSK_Path* shape : document)
    if (shape->FGroupID == groupId && shape->FSelected != value) {
      shape->SetSelected(value);
      changed = true;
    }
  return changed;
}

bool SelectGroupMembers(const TShapeList& document, bool ungroup)
{
  const auto ids = GetSelectedGroupIDs(document);
  bool changed = false;
  if (!ungroup) {
    // The call stands before the || on purpose: with changed first, the first group that changed
    // would stop the later ones from being selected.
    for (int32_t id : ids) changed = SetGroupSelected(document, id, true) || changed;
    return changed;
  }
  // The ids are gathered before any is set to 0, and they are all 1 or more, so shapes without a
  // group are not touched.
  const std::set<int32_t> dissolved(ids.begin(), ids.end());
  for (TSK_Path* shape : document)
    if (dissolved.count(shape->FGroupID)) {
      shape->FGroupID = 0;
      shape->SetSelected(true);
      changed = true;
    }
  return changed;
}

std::vector<TSK_Path*> SelectInRectangle(const CanvasQueryContext& ctx, TPointF canvasStart, TPointF canvasEnd,
                                         const RubberBandOptions& options)
{
  const ModifierKeys& keys = options.keys;
  // With Ctrl the earlier selection stays, and its shapes inside the band are returned along with
  // the new ones.
  if (!keys.ctrl) {
    if (options.deselectAll)
      options.deselectAll();
    else
      DeselectShapes(ctx.PathList);
  }
  // Normalized because the drag may run in any direction, for instance from bottom right to top
  // left.
  const TRectF band = TRectF(ctx.ScreenToWorld(canvasStart), ctx.ScreenToWorld(canvasEnd)).normalized();
  const bool stitchView = options.showStitchPattern || options.leatherSimulatorActive;

  std::vector<TSK_Path*> shown;
  for (TSK_Path* shape : ctx.PathList) {
    const bool hole = isHole(*shape);
    // A hole without a linked neighbour has no thread to catch; the band then takes it by its
    // bounds like any other shape, or it could never be picked in the stitch view.
    const bool enclosed = stitchView && hole && threadPartner(ctx.PathList, *shape)
                              ? HoleThreadHitsRect(ctx.PathList, *shape, band)
                              : shape->inRange(band.topLeft(), band.bottomRight(), false);
    if (!enclosed) continue;

    const bool layerVisible = ctx.PathList.GetlayerVisible(shape->FLayerID);
    // Shift leaves only stitching holes to the band.
    bool filtered = keys.shift && !hole;
    // Hidden line types are passed over, except for holes while the leather simulator is active.
    if (!filtered && IsHiddenLineType(*shape, ctx.FPalletList) && !(hole && options.leatherSimulatorActive))
      filtered = true;
    // The plain band takes shapes of the active layer only, and only while that layer is visible.
    if (!filtered && shape->FLayerID == ctx.FActiveLayer && layerVisible) shape->SetSelected(true);
    // Alt widens the band to every visible layer and also takes what the filters above held back,
    // so Shift with Alt selects more than holes.
    if (!shape->FSelected && keys.alt && layerVisible) shape->SetSelected(true);
    if (shape->FSelected) shown.push_back(shape);
  }
  return shown;
}

bool HoleThreadHitsRect(const TShapeList& document, const TSK_Path& hole, const TRectF& rect)
{
  if (!isHole(hole)) return false;
  TSK_Path* partner = threadPartner(document, hole);
  if (!partner) return false;
  const TPointF a = const_cast<TSK_Path&>(hole).GetCenter();
  const TPointF b = partner->GetCenter();
  // Handles a thread that ends inside, including one wholly inside that crosses no side. The side
  // tests below find threads passing through: from (0, 5) to (20, 5) with a rectangle from (5, 0)
  // to (15, 10), neither end is inside but the right side is crossed.
  if (insideHalfOpen(rect, a) || insideHalfOpen(rect, b)) return true;
  const TPointF tl{rect.Left, rect.Top}, tr{rect.Right, rect.Top};
  const TPointF br{rect.Right, rect.Bottom}, bl{rect.Left, rect.Bottom};
  return segmentsCross(a, b, tl, tr) || segmentsCross(a, b, tr, br) || segmentsCross(a, b, br, bl) ||
         segmentsCross(a, b, bl, tl);
}

// ---- group bounds ----

void GroupBoundsCache::update(const TShapeList& document)
{
  // Compares the grouped shapes, in document order, with the members of the last pass; k is the
  // slot expected next. With A, B, C remembered and B gone, slot 1 meets C and is rewritten, and
  // the leftover slot is cut off at the end. A new order or membership rebuilds the groups, while
  // a changed box alone drops only the bounds of its own group.
  ++m_passes;
  // After shapes left, the groups are empty and a remembered address may belong to a new shape, so
  // the rebuild must happen even when all slots seem to match.
  bool regrouped = !m_membersValid;
  size_t k = 0;
  for (TSK_Path* shape : document) {
    if (shape->FGroupID < 1) continue;
    const TRectF box = shape->getBoundary(false);
    if (k == m_members.size()) {
      m_members.push_back({shape, shape->FGroupID, box});
      regrouped = true;
    } else if (Member& m = m_members[k]; m.shape != shape || m.groupId != shape->FGroupID) {
      m = {shape, shape->FGroupID, box};
      regrouped = true;
    } else if (!(m.box == box)) {
      m.box = box;
      forget(m.groupId);
    }
    ++k;
  }
  if (k != m_members.size()) {
    m_members.resize(k);
    regrouped = true;
  }
  if (regrouped) regroup();
}

void GroupBoundsCache::regroup()
{
  // Every group starts anew with its bounds unknown, so boundsOf computes them again on demand.
  m_groups.clear();
  for (const Member& m : m_members) m_groups[m.groupId].shapes.push_back(const_cast<TSK_Path*>(m.shape));
  m_membersValid = true;
}

TRectF GroupBoundsCache::boundsOf(int32_t groupId)
{
  // Makes no pass of its own and relies on the last update. Bounds are computed at the first
  // request and then kept, so groups nobody asks about cost nothing here.
  const auto it = m_groups.find(groupId);
  if (it == m_groups.end()) return GetBoundsOfShapes({});
  Group& group = it->second;
  if (!group.boundsKnown) {
    group.bounds = GetBoundsOfShapes(group.shapes);
    group.boundsKnown = true;
  }
  return group.bounds;
}

TRectF GroupBoundsCache::GetGroupBounds(const TShapeList& document, int32_t groupId)
{
  // Not a group: the shapes without one.
  if (groupId < 1) return GetBoundsOfShapes(GetShapesOfGroup(document, groupId));
  update(document);
  return boundsOf(groupId);
}

void GroupBoundsCache::forget(int32_t groupId)
{
  // The member list stays; only the next boundsOf has to measure the group again.
  if (const auto it = m_groups.find(groupId); it != m_groups.end()) it->second.boundsKnown = false;
}

bool GroupBoundsCache::contains(int32_t groupId) const
{
  const auto it = m_groups.find(groupId);
  // A group that is known but not yet measured, or whose bounds were forgotten, gives false.
  return it != m_groups.end() && it->second.boundsKnown;
}

void GroupBoundsCache::clear()
{
  m_groups.clear();
  m_members.clear();
  m_membersValid = false;
}

void GroupBoundsCache::ForgetGroupBounds(const std::vector<TSK_Path*>& shapes)
{
  // A whole document leaves on every undo: with nothing kept, its shapes need no look.
  if (m_groups.empty()) return;
  // Reads the group id from each shape, so the shapes must still be alive when this is called.
  for (const TSK_Path* shape : shapes) forget(shape->FGroupID);
}

void GroupBoundsCache::shapesLeaving(const ShapeRemoval&)
{
  // Regrouped on the next pass; until then no member is looked at.
  m_groups.clear();
  // The groups hold pointers that boundsOf would follow, so they go at once. The old members may
  // stay because update only compares their addresses and never reads through them.
  m_membersValid = false;
}

void GroupBoundsCache::shapeChanged(TSK_Path& shape)
{
  // Uses the id the shape has now. If the id itself was changed, the group it left is put right by
  // the next update.
  forget(shape.FGroupID);
}

void GroupBoundsCache::ForgetSelectedGroupBounds(const TShapeList& document)
{
  for (int32_t id : GetSelectedGroupIDs(document)) forget(id);
}

void PaintGroupBounds(CanvasPainter& canvas, const ViewTransform& view, const TShapeList& document,
                      const std::vector<TSK_Path*>& selected, GroupBoundsCache& cache)
{
  // Added after the mapping to the screen, so the gap stays the same at every zoom: a box from 10
  // to 110 is framed from 8 to 112.
  constexpr float kFrameMarginPixels = 2.0f;
  // Set before the early return, so the canvas has this stroke afterwards even when no group is
  // framed.
  canvas.stroke = CanvasStroke{0xFFFFFFFF, 1.0f, TStrokeDash::Dot};
  const std::vector<int32_t> ids = GroupIDsOf(selected);
  if (ids.empty()) return;
  // One pass serves all the frames; calling GetGroupBounds in the loop would scan the document
  // once for each group.
  cache.update(document);
  for (int32_t id : ids) {
    const TRectF bounds = cache.boundsOf(id);
    // Normalized so that adding the margin widens the frame even if the mapping swaps the corners.
    const TRectF screen = view.shapeScreenRect(bounds.topLeft(), bounds.bottomRight()).normalized();
    canvas.drawRect({screen.Left - kFrameMarginPixels, screen.Top - kFrameMarginPixels,
                     screen.Right + kFrameMarginPixels, screen.Bottom + kFrameMarginPixels},
                    1.0f);
  }
}

} // namespace skivora
