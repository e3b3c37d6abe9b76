// Direct manipulation: grabbing ends and handles, moving the selection with snapping and axis
// lock, applying an end drag, the Bézier handle preview, backdrop moves, nudging and moving the
// selection to a layer.
#include "canvas/CanvasInput.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SnapState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

float distance(TPointF a, TPointF b)
{
  return float((a - b).length());
}

// A coordinate rounded to the nearest multiple of the grid step.
float toGrid(float value, float step)
{
  // Halves go to the even multiple under the default rounding mode: with a step of 5, 12.4 gives
  // 10, 12.5 also gives 10 and 17.5 gives 20. The step must not be zero, so callers test FGridTick
  // > 0 first.
  return float(std::nearbyint(double(value) / step) * step);
}

// The best snap offer of a move step: the first one found, then only strictly nearer ones.
struct SnapOffer {
  bool found = false;
  TPointF shift;
  // Holds a meaningful value only once found is set.
  float distance = 0.0f;

  void offer(TPointF s, float d)
  {
    // On equal distances the earlier offer stays, so the order in which candidates are offered
    // decides ties.
    if (!found || d < distance) {
      found = true;
      shift = s;
      distance = d;
    }
  }
};

// Leaves cp1Px, cp2Px and mirroredCurve unset; LiveGeometryOf fills them in when a handle is being
// dragged.
DragGeometry dragGeometryOf(const DraggedEnds& ends, bool keepBezierHandles)
{
  DragGeometry g;
  g.startMm = ends.startMm;
  g.endMm = ends.endMm;
  g.startPx = ends.startPx;
  g.endPx = ends.endPx;
  g.sweep = ends.sweep;
  g.keepBezierHandles = keepBezierHandles;
  return g;
}

} // namespace

// Only selected Bézier curves outside a group offer their handles. The first hit in list order
// wins and cp1 is tested before cp2, so where both handles of a curve lie under the pointer, cp1
// is taken. With no hit the returned record is empty.
TBezierEditingInfo CanvasInput::FindBezierHandleAt(float x, float y) const
{
  const ViewTransform v = view();
  for (TSK_Path* shape : m_state.document.PathList->items()) {
    if (!shape->FSelected || !isKind(*shape, TShapeKind::Bezier) || shape->FGroupID != 0) continue;
    if (IsWithinScreenRadius(v, shape->FBezierCp1, ClickRadiusPx::Handle, x, y)) return {true, shape, true};
    if (IsWithinScreenRadius(v, shape->FBezierCp2, ClickRadiusPx::Handle, x, y)) return {true, shape, false};
  }
  return {};
}

// Does more than fill the list: a hit on an ellipse also switches the editor into a shape move
// through FIsShapeDragging, so calling this merely to probe a position would start a move.
bool CanvasInput::CollectDraggableEnds(std::vector<TEdgeDraggingInfo>& list, bool shapeMode, float x, float y)
{
  EditorState& s = m_state;
  const ViewTransform v = view();
  list.clear();
  const auto near = [&](TPointF p, float radius) { return IsWithinScreenRadius(v, p, radius, x, y); };
  for (TSK_Path* shape : s.document.PathList->items()) {
    if (!shape->FSelected) continue;
    if (isKind(*shape, TShapeKind::Line) || isKind(*shape, TShapeKind::Bezier) || isKind(*shape, TShapeKind::Arc)) {
      // The two ends are tested independently, so a short shape can enter the list twice, once for
      // each end. FinishEdgeDragging allows for that when it gathers the grabbed shapes.
      if (near(shape->FStartPt, ClickRadiusPx::Wide)) list.push_back({true, false, nullptr, shape, 0.0f});
      if (near(shape->FEndPt, ClickRadiusPx::Wide)) list.push_back({false, true, nullptr, shape, 0.0f});
    } else if (shapeMode && isKind(*shape, TShapeKind::Ellipse)) {
      const TPointF c = shape->FCenter;
      const float hw = shape->FWidth / 2.0f;
      const float hh = shape->FHeight / 2.0f;
      // The centre is tried before the corners, so on a tiny ellipse where both are in reach the
      // centre wins, and with it the snapping of the rotation centre.
      if (near(c, ClickRadiusPx::Handle)) {
        list.push_back({true, false, nullptr, shape, 0.0f});
        s.input.FIsShapeDragging = true;
        // The move snaps the centre; the release forgets it again.
        s.snap.FRotationCenter = c;
        s.snap.FIsRotationCenterSpecified = true;
      } else {
        // Corners of the box around the ellipse, from half its width and height: centre (20, 20),
        // width 10 and height 6 give (25, 23), (15, 17), (25, 17) and (15, 23). The first corner
        // in reach ends the search, so an ellipse is listed at most once. A corner hit leaves the
        // rotation centre alone.
        for (const TPointF corner :
             {c + TPointF{hw, hh}, c + TPointF{-hw, -hh}, c + TPointF{hw, -hh}, c + TPointF{-hw, hh}}) {
          if (near(corner, ClickRadiusPx::Handle)) {
            list.push_back({false, true, nullptr, shape, 0.0f});
            s.input.FIsShapeDragging = true;
            break;
          }
        }
      }
    } else if ((isKind(*shape, TShapeKind::Dot) || isKind(*shape, TShapeKind::StitchHole)) &&
               s.selection.FSelectionCount == 1) {
      // Dots and stitch holes can be grabbed only when they are the sole selected shape.
      if (near(shape->FCenter, ClickRadiusPx::Handle)) list.push_back({true, false, nullptr, shape, 0.0f});
    }
  }
  return !list.empty();
}

// Works in steps: d is the pointer's travel since FLastMousePos, which is read here but not
// advanced, so the caller must store the new position after each step or the same travel is
// applied again. Snap offers are gathered from all the selected shapes first, and the single best
// one then shifts the whole selection, which keeps the shapes' positions relative to each other.
void CanvasInput::DragSelectedShapes(ShiftState shift, float x, float y)
{
  EditorState& s = m_state;
  const ViewTransform v = view();
  const TPointF cur = ScreenToWorld({x, y});
  TPointF d = cur - ScreenToWorld(s.input.FLastMousePos);
  SnapOffer best;

  // With Shift held no offers are gathered, so best stays empty and the step is not snapped.
  if (shift.shift) {
    // Axis lock: the move stays on the axis the pointer has travelled further along since
    // the press, and the travel along the other axis is taken back.
    const TPointF t = TPointF{x, y} - s.input.FFirstMousePos;
    // Compared in pixels from the press, with a tie going to x. Pressed at (100, 100) with the
    // pointer now at (140, 110), the travel is (40, 10) and x leads. If earlier steps had summed
    // 1.5 mm along y, d.y becomes -1.5 and the sum for y returns to zero below.
    if (std::fabs(t.x) >= std::fabs(t.y)) {
      d.x = RoundTo2Decimals(d.x);
      d.y = -s.input.FCummulativeShiftDistance.y;
    } else {
      d.y = RoundTo2Decimals(d.y);
      d.x = -s.input.FCummulativeShiftDistance.x;
    }
  } else {
    const auto snapAt = [&](TPointF canvasPoint, float radius) {
      return m_doc.SnapPoint(true, canvasPoint.x, canvasPoint.y, radius, false);
    };
    const auto offerFor = [&](TPointF f) {
      const std::optional<TPointF> h = snapAt(v.worldToScreen(f), ClickRadiusPx::DragSnap);
      // A point already exactly on its target makes no offer; its zero distance would otherwise
      // beat every real one.
      if (h && !IsSamePoint(*h, f, 0.0f)) best.offer(*h - f, distance(*h, f));
    };
    for (TSK_Path* shape : s.document.PathList->items()) {
      if (!shape->FSelected || isKind(*shape, TShapeKind::StitchHole)) continue;
      offerFor(shape->FStartPt + d);
      offerFor(shape->FEndPt + d);
      const bool ellipse = isKind(*shape, TShapeKind::Ellipse);
      if (ellipse || isKind(*shape, TShapeKind::Arc)) offerFor(shape->FCenter + d);
      if (ellipse && s.selection.FSelectionCount == 1) {
        const TPointF moved = shape->FCenter + d;
        // A lone ellipse may also snap by the pointer itself. The shift carries the centre to the
        // target, but the offer is ranked by the target's distance from the pointer: centre due at
        // (10, 10), pointer at (10.2, 10) and target at (10.5, 10) give a shift of 0.5 ranked at
        // 0.3.
        const std::optional<TPointF> h = snapAt({x, y}, ClickRadiusPx::Sticky);
        if (h && !IsSamePoint(*h, moved, 0.0f)) best.offer(*h - moved, distance(*h, cur));
      }
    }
    if (s.snap.FIsRotationCenterSpecified) {
      const TPointF f = s.snap.FRotationCenter + d;
      offerFor(f);
      // The grid is a fallback: it is tried only when neither the shapes nor the rotation centre
      // found a target in the drawing.
      if (s.paint.FShowGrid && s.paint.FGridTick > 0.0f && !best.found) {
        const TPointF g{toGrid(f.x, s.paint.FGridTick), toGrid(f.y, s.paint.FGridTick)};
        // The radius is in pixels and the distance in millimetres, hence the division by the
        // scale: at 4 pixels per millimetre, a radius of 8 pixels would reach 2 mm.
        if (distance(g, f) < ClickRadiusPx::DragSnap / s.view.FScale.x) best.offer(g - f, distance(g, f));
      }
    }
  }

  const TPointF shiftBy = best.found ? best.shift : TPointF{0.0f, 0.0f};
  // Sums the pointer's travel only, without the snap shift; the axis lock takes back exactly this
  // sum.
  s.input.FCummulativeShiftDistance += d;
  if (s.snap.FIsRotationCenterSpecified) s.snap.FRotationCenter += d + shiftBy;

  const std::vector<TSK_Path*> selected = m_doc.GetSelectedShapes(false, false);
  for (TSK_Path* shape : selected) {
    // A circle that is the only selected shape can settle against nearby lines, but only when no
    // snap offer was found, so that the two corrections never compete.
    const bool loneCircle = s.selection.FSelectionCount == 1 && isKind(*shape, TShapeKind::Ellipse) &&
                            sameValueF(shape->FWidth, shape->FHeight);
    if (loneCircle && !best.found) {
      m_doc.MoveShapeBy(*shape, d, true);
      // Touching nearby lines is tried at the new place.
      if (m_features.tangent)
        if (const std::optional<TPointF> touch = m_features.tangent->SnapCircleTangent(*shape))
          if (!touch->isZero()) m_doc.MoveShapeBy(*shape, *touch, true);
    } else {
      m_doc.MoveShapeBy(*shape, d + shiftBy, true);
    }
  }
  m_doc.ForgetSelectedGroupBounds();
}

DraggedEnds CanvasInput::GetDraggedGeometry(const TSK_Path& shape) const
{
  const EditorState& s = m_state;
  const ViewTransform v = view();
  // Outside an end drag the stored ends are returned. FinishEdgeDragging therefore has to read the
  // geometry while FIsEdgeDragging is still set.
  if (!s.input.FIsEdgeDragging) return StoredEnds(shape, v);
  // The sticky point takes precedence over the raw pointer unless Ctrl is held.
  const TPointF m = s.snap.FStickyExists && !ctrlHeld() ? s.snap.FStickyPoint : ScreenToWorld(s.input.FLastMousePos);
  return DraggedEndsOf(shape, m_input.FDraggingEdges, m, s.input.FLastMousePos, v, m_input.FLastShiftState);
}

// Runs through a copy of the grabbed ends, so called code that changes m_input.FDraggingEdges
// cannot upset the loops. Old intersections are removed before any shape is redrawn, and new ones
// are computed from the new geometry. Only the flag is cleared at the end; the list stays filled
// until something else empties it.
void CanvasInput::FinishEdgeDragging()
{
  // Every end let go at once is one change: one undo step for them all, however many there are.
  const std::vector<TEdgeDraggingInfo> edges = m_input.FDraggingEdges;
  bool changed = false;
  // The old intersections of all the grabbed shapes go in one pass over the list (a shape
  // grabbed by both ends counts once).
  std::vector<TSK_Path*> grabbed;
  for (const TEdgeDraggingInfo& edge : edges)
    if (edge.FSKPath && std::find(grabbed.begin(), grabbed.end(), edge.FSKPath) == grabbed.end())
      grabbed.push_back(edge.FSKPath);
  m_doc.RemoveIntersectionsOf(grabbed);

  for (const TEdgeDraggingInfo& edge : edges) {
    TSK_Path* shape = edge.FSKPath;
    // Entries without a shape are skipped; if no entry has one, no undo step is taken.
    if (!shape) continue;
    const DraggedEnds g = GetDraggedGeometry(*shape);
    if (isKind(*shape, TShapeKind::Bezier)) {
      TPointF cp1 = shape->FBezierCp1;
      TPointF cp2 = shape->FBezierCp2;
      // Shift keeps the handles in place, matching the keepBezierHandles value LiveGeometryOf
      // passes for the preview. Otherwise each handle moves by its own end's offset: a start
      // dragged from (0, 0) to (3, 1) takes cp1 from (5, 5) to (8, 6), while an unmoved end leaves
      // cp2 as it is.
      if (!m_input.FLastShiftState.shift) {
        // The handles travel with their ends.
        cp1 += g.startMm - shape->FStartPt;
        cp2 += g.endMm - shape->FEndPt;
      }
      shape->drawBezierPath(g.startMm, cp1, cp2, g.endMm);
      if (shape->FMandalaID == 0) m_doc.UpdateIntersectionsOf(*shape);
    } else if (isKind(*shape, TShapeKind::Line)) {
      shape->drawLinePath(g.startMm, g.endMm);
      m_doc.UpdateIntersectionsOf(*shape);
    } else if (isKind(*shape, TShapeKind::StitchHole)) {
      if (shape->PrickingIron())
        shape->createStichPath(g.startMm, shape->FStitchInversed, shape->sharedPrickingIron(), shape->FRotation, 0.0f);
      m_doc.UpdateIntersectionsOf(*shape);
    } else if (isKind(*shape, TShapeKind::Arc)) {
      // The centre and size are kept; only the ends and the sweep change.
      shape->drawArcPath(shape->FCenter, {shape->FWidth, shape->FHeight}, g.startMm, g.endMm, g.sweep);
      m_doc.UpdateIntersectionsOf(*shape);
    } else if (isKind(*shape, TShapeKind::Dot)) {
      shape->drawDotPath(g.startMm, m_doc.DotRadius());
      m_doc.UpdateIntersectionsOf(*shape);
    }
    // Comes after the redraw, so the copies are updated from the shape's new geometry.
    if (shape->FMandalaID > 0 && m_features.mandala) m_features.mandala->UpdateMandalaCopies(*shape, true);
    m_window.ShowShapeInfo(*shape);
    changed = true;
  }
  // The drag is over before its step is taken, and the ends moved through the shapes' setters,
  // which the document hears.
  m_state.input.FIsEdgeDragging = false;
  if (changed) m_window.TakeHeardUndoSnapshot();
}

// Nothing has to be undone in the shapes: during the drag their new ends are only computed for
// display, and FinishEdgeDragging is what writes them.
void CanvasInput::CancelEdgeDragging()
{
  m_state.input.FIsEdgeDragging = false;
  m_input.FDraggingEdges.clear();
}

void CanvasInput::shapesLeaving(const ShapeRemoval& removal)
{
  // The crossing records are still there while listeners are told.
  const auto grabsLeavingShape = [&removal](const TEdgeDraggingInfo& edge) {
    const TIntersection* rec = edge.FIntersection;
    // A grabbed end may refer to an intersection, so the loss of either crossing shape counts too.
    // A single affected entry cancels the whole drag, including the ends of shapes that stay.
    return removal.contains(edge.FSKPath) || (rec && (removal.contains(rec->FPath1) || removal.contains(rec->FPath2)));
  };
  if (std::any_of(m_input.FDraggingEdges.begin(), m_input.FDraggingEdges.end(), grabsLeavingShape))
    CancelEdgeDragging();
  if (removal.contains(m_input.FBezierEditInfo.p)) m_input.FBezierEditInfo = TBezierEditingInfo{};
  // The right-click menu's commands must not reach a shape that went while it was open.
  if (removal.contains(m_state.selection.FLastRightClickMousePosItem))
    m_state.selection.FLastRightClickMousePosItem = nullptr;
  const auto& leaving = removal.shapes();
  // Relies on FSelected still being set on the leaving shapes when listeners are told.
  if (m_state.input.FIsShapeDragging &&
      std::any_of(leaving.begin(), leaving.end(), [](const TSK_Path* shape) { return shape->FSelected; })) {
    m_state.input.FIsShapeDragging = false;
    m_input.dragRemovedIntersections = false;
  }
}

// Starts from the stored handles and replaces only the dragged one, and only for the edited curve
// while the button is down.
BezierHandlePreview CanvasInput::DrawBezierEditPreview(TSK_Path& shape) const
{
  const EditorState& s = m_state;
  const ViewTransform v = view();
  const TBezierEditingInfo& info = m_input.FBezierEditInfo;
  BezierHandlePreview preview;
  preview.cp1Px = v.worldToScreen(shape.FBezierCp1);
  preview.cp2Px = v.worldToScreen(shape.FBezierCp2);
  if (!info.IsBezierEditing || info.p != &shape || !s.input.FIsMouseDown) return preview;

  const ShiftState& keys = m_input.FLastShiftState;
  const TPointF m = ScreenToWorldSnapped(s.input.FLastMousePos);
  TPointF live = s.input.FLastMousePos;
  // Shift alone constrains the handle's direction, using the snapped pointer. In the other cases
  // the handle is drawn at the raw pointer position.
  if (keys.shift && !keys.ctrl) live = v.worldToScreen(ConstrainHandleDirection(info, m));
  (info.IsCP1 ? preview.cp1Px : preview.cp2Px) = live;
  // Ctrl is held here, so m is the unsnapped pointer.
  if (keys.shift && keys.ctrl) preview.mirrored = m_doc.MirroredOpponentPreview(shape, info.IsCP1, m);
  return preview;
}

std::optional<DragGeometry> CanvasInput::LiveGeometryOf(const TSK_Path& shape) const
{
  const TBezierEditingInfo& info = m_input.FBezierEditInfo;
  // A handle drag is checked before an end drag and wins if both are set. The curve's ends then
  // stay as stored and only its handles are live.
  if (info.IsBezierEditing && info.p == &shape && m_state.input.FIsMouseDown) {
    // Goes through info.p because the preview needs a non-const shape; it is the same object. The
    // preview is not const either, since its mirrored curve is moved out below.
    BezierHandlePreview preview = DrawBezierEditPreview(*info.p);
    DragGeometry g = dragGeometryOf(StoredEnds(shape, view()), false);
    g.cp1Px = preview.cp1Px;
    g.cp2Px = preview.cp2Px;
    g.mirroredCurve = std::move(preview.mirrored);
    return g;
  }
  if (!m_state.input.FIsEdgeDragging || m_input.FDraggingEdges.empty()) return std::nullopt;
  return dragGeometryOf(GetDraggedGeometry(shape), m_input.FLastShiftState.shift);
}

void CanvasInput::DragBackdrop(TPointF modelOffset)
{
  EditorState& s = m_state;
  if (!m_input.FDraggingBackdrop || !m_features.backdrops) return;
  BackdropEditing& backdrops = *m_features.backdrops;
  const int b = *m_input.FDraggingBackdrop;
  // The offset is added to the original corner, not the current one, so it must be the whole
  // travel since the drag began. Snap corrections from earlier calls are thereby overwritten
  // instead of adding up.
  backdrops.SetBackdropLeftTop(b, s.input.FBackDropOrgTopLeft + modelOffset);
  if (!ctrlHeld()) {
    // The rotation centre snaps to the drawing, else to the grid.
    const TPointF rc = backdrops.GetBackdropRotationCentre(b);
    const TPointF at = view().worldToScreen(rc);
    if (const std::optional<TPointF> h = m_doc.SnapPoint(false, at.x, at.y, ClickRadiusPx::Sticky, false)) {
      backdrops.SetBackdropLeftTop(b, backdrops.BackdropLeftTop(b) + (*h - rc));
    } else if (s.paint.FShowGrid && s.paint.FGridTick > 0.0f) {
      // Unlike the grid snap of a shape move, this has no distance limit: with a tick of 5, a
      // centre at (12.3, 7.9) goes to (10, 10), shifting the backdrop by (-2.3, 2.1).
      const TPointF g{toGrid(rc.x, s.paint.FGridTick), toGrid(rc.y, s.paint.FGridTick)};
      backdrops.SetBackdropLeftTop(b, backdrops.BackdropLeftTop(b) + (g - rc));
    }
  }
  m_window.RefreshCanvas(false);
}

void CanvasInput::NudgeSelection(float dx, float dy)
{
  const std::vector<TSK_Path*> selected = m_doc.GetSelectedShapes(false, false);
  if (selected.empty()) return;
  // The intersections are removed before the move and rebuilt after it, and the undo step comes
  // last so that it is taken with everything up to date.
  m_doc.RemoveIntersectionsOf(selected);
  for (TSK_Path* shape : selected) m_doc.MoveShapeBy(*shape, {dx, dy}, true);
  m_doc.UpdateIntersectionsOf(selected);
  m_doc.ForgetGroupBounds(selected);
  m_window.TakeUndoSnapshot();
  m_window.RefreshCanvas(false);
}

void CanvasInput::MoveSelectionToLayer(int32_t layerId)
{
  const std::vector<TSK_Path*> selected = m_doc.GetSelectedShapes(false, false);
  if (selected.empty()) return;
  // All the shapes get their new layer before the intersections are rebuilt, so the rebuild never
  // sees a half-moved selection. Unlike NudgeSelection, this requests no repaint itself.
  for (TSK_Path* shape : selected) {
    shape->FLayerID = layerId;
    if (shape->FMandalaID > 0 && m_features.mandala) m_features.mandala->UpdateMandalaCopies(*shape, false);
  }
  m_doc.RemoveIntersectionsOf(selected);
  m_doc.UpdateIntersectionsOf(selected);
  m_window.TakeUndoSnapshot();
}

} // namespace skivora
