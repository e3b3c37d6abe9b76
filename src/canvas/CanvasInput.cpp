#include "canvas/CanvasInput.h"

#include "canvas/LeatherFill.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "platform/Guid.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_set>

namespace skivora {
namespace {

// The tools of the rubber band without a modifier key.
bool rubberBandTool(ToolButton tool)
{
  return tool == ToolButton::sbSelect || tool == ToolButton::sbMentori || tool == ToolButton::sbLeatherSimulator;
}

} // namespace

CanvasInput::CanvasInput(EditorState& state, CanvasDocumentHost& document, CanvasWindowHost& window,
                         const CanvasFeatures& features)
    : m_state(state), m_doc(document), m_window(window), m_features(features)
{
  listenTo(m_state.document.documentListeners);
}

bool CanvasInput::mandalaMode() const
{
  return m_features.mandala && m_state.mandala.FIsMandalaMode;
}

ViewTransform CanvasInput::view() const
{
  return {m_state.view.FScale, m_state.view.FOffset};
}

TPointF CanvasInput::ScreenToWorld(TPointF canvasPoint) const
{
  return view().screenToWorld(canvasPoint);
}

TPointF CanvasInput::ScreenToWorldSnapped(TPointF canvasPoint) const
{
  const SnapSearch snap = [this](const TPointF& p) {
    return m_doc.SnapPoint(false, p.x, p.y, ClickRadiusPx::Sticky, false);
  };
  return view().screenToWorld(canvasPoint, snap, ctrlHeld());
}

bool CanvasInput::IsAtPressPoint(TPointF firstMousePos, float x, float y)
{
  const float dx = x - firstMousePos.x;
  const float dy = y - firstMousePos.y;
  return std::sqrt(dx * dx + dy * dy) < 1.0f;
}

// ---- press ----

void CanvasInput::MouseDown(const MouseEvent& e)
{
  EditorState& s = m_state;
  const bool left = e.button == MouseButton::Left;
  m_window.FlushPendingSnapshot();
  if (left) {
    if (ThreadLinks* links = m_features.threadLinks) {
      const int link = links->FindThreadLinkAt(e.pos.x, e.pos.y);
      if (link >= 0) {
        links->ShowThreadSitesMenu(link);
        return;
      }
    }
    if (m_features.tangent) m_features.tangent->TangentSceneMouseDown(e.pos.x, e.pos.y);
  }
  if (m_features.mandala) m_features.mandala->MandalaTemplateBoxLoseFocus();
  s.input.FLastKey = 0;
  if (left) {
    s.input.FIsMouseDown = true;
    m_input.dragStartDecided = false;
  }

  s.input.FFirstMousePos = e.pos;
  s.input.FLastMousePos = e.pos;
  s.input.FCummulativeShiftDistance = {0.0f, 0.0f};
  s.input.FShapeCreated = false;
  m_input.FBezierEditInfo = FindBezierHandleAt(e.pos.x, e.pos.y);
  m_input.FLastShiftState = e.shift;

  if (e.button == MouseButton::Right || e.button == MouseButton::Middle) {
    s.input.FIsScreenDragging = true;
    s.view.FOriginalOffset = s.view.FOffset;
    return;
  }
  if (!left || m_input.FBezierEditInfo.IsBezierEditing) return;

  if (isPressed(ToolButton::sbBackdrop)) {
    if (BackdropEditing* backdrops = m_features.backdrops) {
      if (backdrops->HitBackdropHandle(e.pos.x, e.pos.y)) {
        m_input.FDraggingPivot = backdrops->GetSelectedBackdrop();
      } else {
        m_input.FDraggingBackdrop = backdrops->BackdropAtPoint(ScreenToWorld(e.pos));
        if (m_input.FDraggingBackdrop) {
          s.input.FBackDropOrgTopLeft = backdrops->BackdropLeftTop(*m_input.FDraggingBackdrop);
          backdrops->ShowBackdropInBox(*m_input.FDraggingBackdrop, false);
        }
      }
    }
  } else if (e.shift.ctrl || e.shift.alt) {
    s.input.FIsRangeSelecting = true;
  }
}

// ---- move ----

void CanvasInput::MouseMove(const MouseEvent& e)
{
  EditorState& s = m_state;
  const float x = e.pos.x;
  const float y = e.pos.y;

  m_window.ReleaseEditFocus();
  if (!m_window.TypingFocus()) {
    const uint32_t now = m_window.tickCount();
    if (!(s.input.FKanjiInputDisabled && uint32_t(now - s.input.FLastImeAssertMs) <= kImeReassertMs)) {
      m_window.CloseIME();
      s.input.FKanjiInputDisabled = true;
      s.input.FLastImeAssertMs = now;
    }
  }
  if (m_features.lint) m_features.lint->UpdateHoveredLintWarning(x, y);
  if (m_features.threadLinks) m_features.threadLinks->UpdateThreadLinkCursor(x, y);
  if (m_features.tangent) m_features.tangent->TangentSceneMouseMove(x, y);
  if (m_features.mandala && m_features.mandala->MandalaTemplateBoxFocused())
    m_features.mandala->MandalaTemplateBoxChanged();

  // What changed: something drawn over the shapes only (repaint), the dragged shapes besides
  // (moved), or anything below the overlays (scene).
  bool repaint = false;
  bool scene = false;
  bool viewMoved = false; // the view alone: what is drawn stays, only where it lies changed
  std::optional<std::vector<TSK_Path*>> moved;
  bool marksMoved = false; // besides the moved shapes, the marks over the shapes changed
  const bool wasDragging = s.input.FIsShapeDragging;
  const bool wasDraggingEnds = s.input.FIsEdgeDragging;
  // A drag's first step shows the intersection marks where they were hidden: they are drawn over
  // the shapes, so the shapes the step did not move stay as they were drawn.
  const bool marksShown = s.paint.FShow_intersections;
  if (!m_input.FDraggingPivot) {
    const bool hover = m_features.backdrops && m_features.backdrops->HitBackdropHandle(x, y);
    if (hover != s.input.FPivotHover) {
      s.input.FPivotHover = hover;
      m_window.setCursor(hover ? CanvasCursor::MoveAll : CanvasCursor::Default);
      scene = true;
    }
  }
  if (isPressed(ToolButton::sbDimensionLine) && !s.input.Clicked_Points.empty()) repaint = true;

  if (s.mandala.FIsMandalaCenterChangeMode) {
    s.mandala.FLastMandalaCenter = ScreenToWorldSnapped(e.pos);
    scene = true;
  }

  if (m_input.FDraggingPivot && m_features.backdrops) {
    BackdropEditing& backdrops = *m_features.backdrops;
    const int b = *m_input.FDraggingPivot;
    const TPointF m = ScreenToWorld(e.pos);
    const TPointF c = backdrops.GetBackdropRotatedCorner(b);
    // The pointer in the picture's own unrotated frame, relative to its top-left corner.
    backdrops.SetBackdropRotationCenter(b, RotatePointAround(m - c, {0.0f, 0.0f}, -backdrops.BackdropAngle(b)));
    const TPointF c2 = backdrops.GetBackdropRotatedCorner(b);
    // The picture stays where it is on the screen.
    backdrops.SetBackdropLeftTop(b, backdrops.BackdropLeftTop(b) + (c - c2));
    scene = true;
  } else if (m_input.FDraggingBackdrop) {
    DragBackdrop(ScreenToWorld(e.pos) - ScreenToWorld(s.input.FFirstMousePos));
    scene = true;
  } else if (s.input.FIsMouseDown && !s.input.FIsShapeDragging) {
    startDragFromPress();
  }

  if (s.input.FIsScreenDragging) {
    s.view.FOffset = s.view.FOriginalOffset + (e.pos - s.input.FFirstMousePos);
    viewMoved = true;
  } else if (s.input.FIsShapeDragging) {
    DragSelectedShapes(e.shift, x, y);
    moved = shapesMovedAlone();
    // The first step took the moved shapes' intersections away.
    marksMoved = !wasDragging;
  } else if (s.input.FIsEdgeDragging && !m_input.FBezierEditInfo.IsBezierEditing) {
    moved = shapesWithDraggedEnds();
    marksMoved = !wasDraggingEnds && !marksShown;
  } else if (s.input.FIsMouseDown && (rubberBandTool(m_input.pressedTool) || e.shift.alt) &&
             !m_input.FBezierEditInfo.IsBezierEditing && !s.input.FIsEdgeDragging) {
    s.input.FIsRangeSelecting = true;
    repaint = true;
  }

  s.input.FLastMousePos = e.pos;
  m_input.FLastShiftState = e.shift;

  if (updateStickyPoint(e.pos)) repaint = true;
  if (promoteSnapTarget()) repaint = true;

  if (scene || shapesFollowPointer() || (moved && moved->empty()))
    m_window.RefreshCanvas(false);
  else if (viewMoved)
    m_window.RefreshMovedView();
  else if (moved && marksMoved)
    m_window.RefreshMovedShapesAndMarks(*moved);
  else if (moved)
    m_window.RefreshMovedShapes(*moved);
  else if (repaint || moveNeedsFullRepaint())
    m_window.RefreshOverlays();
  else
    m_window.RefreshCanvas(true);
  m_window.UpdateCoordinateStatus(e.pos);
}

bool CanvasInput::updateStickyPoint(TPointF canvasPoint)
{
  EditorState& s = m_state;
  const std::optional<TPointF> sticky =
      m_doc.SnapPoint(false, canvasPoint.x, canvasPoint.y, ClickRadiusPx::Sticky, false);
  if (sticky) {
    if (s.snap.FStickyExists && s.snap.FStickyPoint == *sticky) return false;
    s.snap.FStickyExists = true;
    s.snap.FStickyPoint = *sticky;
    return true;
  }
  if (!s.snap.FStickyExists) return false;
  s.snap.FStickyExists = false;
  return true;
}

std::optional<TPointF> CanvasInput::SnapRingCentre() const
{
  const EditorState& s = m_state;
  const auto pressed = [this](std::initializer_list<ToolButton> tools) {
    return std::find(tools.begin(), tools.end(), m_input.pressedTool) != tools.end();
  };
  const bool toolPressed =
      !s.input.FIsShapeDragging &&
      pressed({ToolButton::sbLine, ToolButton::sbDot, ToolButton::sbBezier, ToolButton::sbCircle, ToolButton::sbRect,
               ToolButton::sbArc, ToolButton::sbDimensionLine, ToolButton::sbCenterLine});
  const bool pointerPoint = !s.input.Clicked_Points.empty() || s.paint.FShowRuler || toolPressed;
  if (s.input.FIsEdgeDragging)
    return s.snap.FStickyExists ? s.snap.FStickyPoint : ScreenToWorldSnapped(s.input.FLastMousePos);
  if (pointerPoint) return ScreenToWorldSnapped(s.input.FLastMousePos);
  if (s.snap.FIsRotationCenterSpecified) return s.snap.FRotationCenter;
  return std::nullopt;
}

bool CanvasInput::promoteSnapTarget()
{
  EditorState& s = m_state;
  if (!s.snap.FStickyExists || ctrlHeld()) return false;
  if (m_features.tangent && m_features.tangent->IsTangentCircleMode()) return false;
  const std::optional<TPointF> q = SnapRingCentre();
  if (!q) return false;
  const ViewTransform v = view();
  const TPointF Q = v.worldToScreen(*q);
  bool single = false;
  const std::vector<TPointF> targets = m_doc.NearestShapePoints(*q, single);
  if (!single || targets.empty()) return false;
  const TPointF t = targets.front();
  const TPointF T = v.worldToScreen(t);
  if (!((T - Q).length() < kSnapRingReachPx)) return false;
  const TPointF a = ScreenToWorldSnapped(T);
  if (a == t || !((T - s.input.FLastMousePos).length() < kSnapRingGrabPx)) return false;
  s.snap.FStickyExists = true;
  s.snap.FStickyPoint = a;
  s.input.FLastMousePos = s.input.FLastMousePos + (v.worldToScreen(a) - T);
  return true;
}

std::vector<TSK_Path*> CanvasInput::shapesMovedAlone() const
{
  // A drag step moves the selected shapes and nothing else below the overlays, but for the
  // frames of selected groups, mandala copies and centres, and the tangent guides a lone circle
  // draws around itself: those steps repaint everything.
  return paintedAlone(m_doc.GetSelectedShapes(false, false));
}

void CanvasInput::refreshAfterMove(const std::vector<TSK_Path*>& moved)
{
  // The shapes a drag moved are drawn anew, with the marks over the shapes (their intersections
  // were renewed); the corners a fillet rounds on release change other shapes too.
  if (moved.empty() || (inMode(CanvasInputMode::Mentori) && m_features.fillet))
    m_window.RefreshCanvas(false);
  else
    m_window.RefreshMovedShapesAndMarks(moved);
}

std::vector<TSK_Path*> CanvasInput::shapesWithDraggedEnds() const
{
  // A later step of an end drag draws only the shapes whose ends follow the pointer anew.
  std::vector<TSK_Path*> shapes;
  for (const TEdgeDraggingInfo& edge : m_input.FDraggingEdges)
    if (edge.FSKPath && std::find(shapes.begin(), shapes.end(), edge.FSKPath) == shapes.end())
      shapes.push_back(edge.FSKPath);
  return paintedAlone(std::move(shapes));
}

std::vector<TSK_Path*> CanvasInput::paintedAlone(std::vector<TSK_Path*> shapes) const
{
  if (mandalaMode()) return {};
  for (const TSK_Path* shape : shapes)
    if (shape->FGroupID > 0 || shape->FMandalaID > 0 || isKind(*shape, TShapeKind::Ellipse)) return {};
  return shapes;
}

bool CanvasInput::shapesFollowPointer() const
{
  // Dragged handles are drawn with the curve they join, from the pointer; the stitching tool's
  // picture is not known to stay above the shapes.
  const EditorState& s = m_state;
  return m_input.FBezierEditInfo.IsBezierEditing || (inMode(CanvasInputMode::Stitch) && s.stitch.FStitchingCount > 0);
}

bool CanvasInput::moveNeedsFullRepaint() const
{
  const EditorState& s = m_state;
  const ToolButton t = m_input.pressedTool;
  const bool picked = !s.input.Clicked_Points.empty();
  if (s.paint.FShowRuler) return true;
  if (inMode(CanvasInputMode::Notch) && picked) return true;
  if (inMode(CanvasInputMode::Stitch) && s.stitch.FStitchingCount > 0) return true;
  if (s.input.FIsRangeSelecting || s.input.FIsEdgeDragging || m_input.FBezierEditInfo.IsBezierEditing) return true;
  switch (t) {
  // Tools whose preview follows the pointer, with or without picked points.
  case ToolButton::sbLine:
  case ToolButton::sbDot:
  case ToolButton::sbBezier:
  case ToolButton::sbCircle:
  case ToolButton::sbRect:
  case ToolButton::sbArc:
  case ToolButton::sbDimensionLine:
  case ToolButton::sbCenterLine:
    return true;
  case ToolButton::sbDistMarkLine:
    return picked;
  default:
    break;
  }
  return inMode(CanvasInputMode::Offset);
}

void CanvasInput::startDragFromPress()
{
  EditorState& s = m_state;
  // A drag under way goes on: every later step of an end drag comes here, and looking for the
  // shapes under the pointer would cost a pass over the whole drawing each time.
  if (s.input.FIsEdgeDragging || s.input.FIsShapeDragging || s.input.FIsRangeSelecting ||
      m_input.FBezierEditInfo.IsBezierEditing)
    return;
  // Only what lies under the press can be dragged, and only from the first move on.
  if (m_input.dragStartDecided) return;
  m_input.dragStartDecided = true;
  const float x = s.input.FFirstMousePos.x;
  const float y = s.input.FFirstMousePos.y;
  std::vector<TSK_Path*> list = m_doc.ShapesAtScreenPoint(true, x, y, false, false, false);
  if (list.empty()) list = m_doc.ShapesAtScreenPoint(true, x, y, false, true, false);

  if (s.snap.FStickyExists && CollectDraggableEnds(m_input.FDraggingEdges, false, x, y)) {
    s.input.FIsEdgeDragging = true;
    const TEdgeDraggingInfo& first = m_input.FDraggingEdges.front();
    if (first.FSKPath && !isKind(*first.FSKPath, TShapeKind::Line))
      m_doc.AddCircleTangentSnapPoints(first.FDraggingStartPt ? first.FSKPath->FEndPt : first.FSKPath->FStartPt);
    s.paint.FShow_intersections = true;
    SelectToolTab(false);
    return;
  }

  std::vector<TEdgeDraggingInfo> candidates;
  if (list.empty() && !CollectDraggableEnds(candidates, true, x, y)) return;

  bool onSelected = false;
  for (TSK_Path* shape : list)
    if (shape->FSelected) onSelected = true;
  // A press on a selected ellipse's centre or corner has started the move already.
  if (onSelected || s.input.FIsShapeDragging) {
    s.input.FIsShapeDragging = true;
    s.paint.FShow_intersections = true;
    SelectToolTab(false);
    // Rebuilt when the move ends.
    m_doc.RemoveIntersectionsOf(selectedShapes());
    m_input.dragRemovedIntersections = true;
  }
  if (!s.snap.FIsRotationCenterSpecified) m_doc.CollectDragSnapPoints(list);
}

// ---- release ----

void CanvasInput::MouseUp(const MouseEvent& e)
{
  EditorState& s = m_state;
  s.input.FLastKey = 0;
  if (s.input.FDoubleClicked) {
    s.input.FDoubleClicked = false;
    return;
  }
  if (s.input.FIsShapeDragging && e.pos == s.input.FFirstMousePos && !s.editing.FIsPasted) {
    // Back where it started: no move, and the release is a click. The intersections taken
    // away when the move began are given back.
    s.input.FIsShapeDragging = false;
    restoreIntersectionsAfterMove();
  }
  if (s.snap.FIsRotationCenterSpecified && !s.snap.FIsSnapPointManuallySet) s.snap.FIsRotationCenterSpecified = false;
  if (s.mandala.FIsMandalaCenterChangeMode && e.button == MouseButton::Left) {
    s.mandala.FIsMandalaCenterChangeMode = false;
    s.input.FIsMouseDown = false;
    return;
  }

  const bool moved = !(s.input.FFirstMousePos == s.input.FLastMousePos);
  // Only the backdrop feature starts these drags.
  if (m_input.FDraggingPivot && m_features.backdrops) {
    if (moved) {
      m_features.backdrops->BackdropAddUndo(*m_input.FDraggingPivot);
      m_doc.MarkModified();
    }
    m_input.FDraggingPivot.reset();
    m_window.RefreshCanvas(false);
  } else if (m_input.FDraggingBackdrop && m_features.backdrops) {
    if (moved) m_features.backdrops->BackdropAddUndo(*m_input.FDraggingBackdrop);
    m_input.FDraggingBackdrop.reset();
    m_features.backdrops->BackdropBoxChanged();
  } else if (s.input.FIsShapeDragging && !s.input.FIsScreenDragging) {
    endShapeMove();
    return;
  }

  const bool wasMouseDown = s.input.FIsMouseDown;
  s.input.FIsMouseDown = false;
  m_input.FLastShiftState = e.shift;
  s.input.FIsScreenDragging = false;

  if (e.button == MouseButton::Middle && IsAtPressPoint(s.input.FFirstMousePos, e.pos.x, e.pos.y)) {
    if (m_features.edits) m_features.edits->DeleteSelectedShapes();
    m_window.RefreshCanvas(false);
    return;
  }
  if (e.button == MouseButton::Left && m_features.tangent && m_features.tangent->IsTangentCircleMode()) {
    s.input.FIsRangeSelecting = false;
    m_features.tangent->TangentToolMouseUp(e.shift, e.pos.x, e.pos.y);
    return;
  }
  dispatchRelease(e, wasMouseDown);
}

void CanvasInput::restoreIntersectionsAfterMove()
{
  if (!m_input.dragRemovedIntersections) return;
  m_input.dragRemovedIntersections = false;
  m_doc.UpdateIntersectionsOf(selectedShapes());
}

std::vector<TSK_Path*> CanvasInput::selectedShapes() const
{
  return AllSelectedShapes(*m_state.document.PathList);
}

void CanvasInput::endShapeMove()
{
  EditorState& s = m_state;
  s.input.FIsShapeDragging = false;
  s.editing.FIsPasted = false; // placed: the next press on the copies is an ordinary drag
  m_input.dragRemovedIntersections = false;
  // The point under the pointer was sought without the moving shapes; put down, their points
  // count again, and a press on one of their ends grabs it.
  updateStickyPoint(s.input.FLastMousePos);
  std::vector<int32_t> mandalasDone;
  // The mandala copies may change the document while it is walked: the shapes they take out are
  // noted as they go (looking each shape up in the list would cost a scan per shape).
  struct LeavingShapes : ShapeListListener {
    std::unordered_set<const TSK_Path*> gone;
    void shapesLeaving(const ShapeRemoval& removal) override
    {
      gone.insert(removal.shapes().begin(), removal.shapes().end());
    }
  } leaving;
  leaving.listenTo(*s.document.PathList);
  // The moved shapes are renewed together in one pass, before any mandala's copies are made
  // again, so that the records come out as from one update per shape in document order.
  const bool renew = !(s.mandala.FIsMandalaMode && s.mandala.FSkipMandalaIntersections);
  // Taken before the move ends: what was drawn while it went on is drawn again.
  const std::vector<TSK_Path*> moved = shapesMovedAlone();
  std::vector<TSK_Path*> pending;
  const auto renewPending = [&] {
    m_doc.UpdateIntersectionsOf(pending);
    pending.clear();
  };
  const std::vector<TSK_Path*> shapes = s.document.PathList->items();
  for (TSK_Path* shape : shapes) {
    if (leaving.gone.count(shape)) continue;
    if (shape->FSelected) {
      if (s.selection.FSelectionCount == 1 && isKind(*shape, TShapeKind::Ellipse)) {
        const std::optional<TPointF> shift =
            m_features.tangent ? m_features.tangent->SnapCircleTangent(*shape) : std::nullopt;
        if (shift && !shift->isZero()) shape->drawEllipsePath(shape->FCenter + *shift, shape->FWidth, shape->FHeight);
      }
      if (renew) pending.push_back(shape);
      m_window.ShowShapeInfo(*shape);
    }
    if (mandalaMode() && shape->FMandalaID > 0) {
      bool done = false;
      for (int32_t id : mandalasDone) done = done || id == shape->FMandalaID;
      if (!done) {
        mandalasDone.push_back(shape->FMandalaID);
        renewPending();
        m_features.mandala->UpdateMandalaCopies(*shape, true);
      }
    }
  }
  renewPending();
  m_window.ShowLineAngleInfo();
  m_doc.ForgetSelectedGroupBounds();
  UpdateSelectionBounds();
  refreshAfterMove(moved);
  s.input.FIsMouseDown = false;
  // A move changes shapes through their setters, which the document hears; mandala copies join
  // and leave through the list.
  m_window.TakeHeardUndoSnapshot();
}

void CanvasInput::UpdateSelectionBounds()
{
  EditorState& s = m_state;
  s.selection.FSelectionCount = 0;
  for (TSK_Path* shape : s.document.PathList->items())
    if (shape->FSelected) ++s.selection.FSelectionCount;
  if (s.selection.FSelectionCount > 0) {
    if (const auto bounds = m_doc.GetBoundsOfShapes(AllSelectedShapes(*s.document.PathList)))
      s.paint.FSelectedBoundary = *bounds;
  }
}

// ---- double click ----

void CanvasInput::DblClick()
{
  EditorState& s = m_state;
  s.input.FIsMouseDown = false;
  s.input.FDoubleClicked = true;
  if (isPressed(ToolButton::sbStitch)) return;

  const TBezierEditingInfo handle = FindBezierHandleAt(s.input.FLastMousePos.x, s.input.FLastMousePos.y);
  if (handle.IsBezierEditing) {
    m_input.FBezierEditInfo = handle;
    if (m_features.edits) m_features.edits->MakeOpponentHandleSymmetric();
    m_input.FBezierEditInfo.IsBezierEditing = false;
    return;
  }

  m_doc.SelectConnectedChain(s.input.FLastMousePos, false);
  const std::vector<TSK_Path*> selected = m_doc.GetSelectedShapes(true, true);
  const std::vector<TSK_Path*> holes = m_doc.GetHolesOnSelection(selected);
  if (!selected.empty()) {
    for (TSK_Path* hole : holes) hole->SetSelected(true);
    s.input.FIsRangeSelecting = false;
    if (isPressed(ToolButton::sbMentori) && m_features.fillet) m_features.fillet->FilletSelectedCorners();
    UpdateSelectionBounds();
    m_window.UpdateSelectionActions();
    m_window.RefreshCanvas(false);
    return;
  }
  if (BackdropEditing* backdrops = m_features.backdrops) {
    const std::optional<int> backdrop = backdrops->BackdropAtPoint(ScreenToWorld(s.input.FLastMousePos));
    if (backdrop && backdrops->BackdropOpacityChecked()) {
      if (!isPressed(ToolButton::sbBackdrop)) {
        pressTool(ToolButton::sbBackdrop);
        sbToolsClick(std::nullopt);
      }
      backdrops->ShowBackdropInBox(*backdrop, true);
      return;
    }
  }
  if (m_features.edits) m_features.edits->ActivateLayerOfShapeUnderPointer();
}

// ---- wheel ----

void CanvasInput::MouseWheel(const WheelEvent& e)
{
  EditorState& s = m_state;
  // A sideways scroll has no vertical part; it neither zooms nor turns the selection.
  if (e.delta == 0) return;
  const int d = s.settings.FOptions.ReverseMouseWheelZoomDirection ? -e.delta : e.delta;
  const bool down = d < 1;

  if (e.shift.shift || e.shift.ctrl) {
    const std::vector<TSK_Path*> selected = m_doc.GetSelectedShapes(true, true);
    if (selected.size() == 1 && !selected[0]->FCatalogGUID.empty() && selected[0]->FCatalogGUID != EmptyGuidString) {
      const TPointF step{e.shift.shift ? 0.01f : 0.0f, e.shift.ctrl ? 0.01f : 0.0f};
      TPointF& scale = selected[0]->FCatalogScale;
      scale += step * (float(d) / 200.0f);
      scale = {std::max(kMinCatalogScale, scale.x), std::max(kMinCatalogScale, scale.y)};
      ++s.undo.FRequireSnapshotScale;
      m_window.RefreshCanvas(false);
      return;
    }
  }

  TPointF anchor = e.pos;
  const TPointF size = m_window.canvasSize();
  if (anchor.x < 0.0f || anchor.y < 0.0f || anchor.x > size.x || anchor.y > size.y) anchor = s.input.FLastMousePos;

  bool viewOnly = false;
  // Without the transform commands Ctrl and Ctrl+Shift turn and scale nothing and owe no step.
  if (e.shift.ctrl && e.shift.shift) {
    if (m_features.transform) {
      const float f = down ? 0.99f : 1.01f;
      m_features.transform->ScaleSelectedShapes(f, f);
      s.undo.FRequireSnapshotScale += down ? -1 : 1;
    }
  } else if (e.shift.ctrl) {
    if (m_features.transform) {
      m_features.transform->RotateSelectedShapes(down ? 1.0f : -1.0f);
      s.undo.FRequireSnapshotRotate += down ? 1 : -1;
    }
  } else if (e.shift.shift && e.shift.alt) {
    s.view.FOffset.y += float(-d / 2);
    viewOnly = true;
  } else if (e.shift.shift) {
    s.view.FOffset.x += float(d / 2);
    viewOnly = true;
  } else if (e.shift.alt && isPressed(ToolButton::sbArc)) {
    m_window.StepArcToolBox(!down);
  } else if (e.shift.alt) {
    if (m_features.edits) m_features.edits->StepSelectedThickness(d);
  } else {
    ViewTransform v = view();
    v.zoomAbout(anchor, s.view.FScale.x * float(std::exp2(double(d) / kWheelZoomDivisor)), s.view.FFittedScale);
    s.view.FScale = v.scale;
    s.view.FOffset = v.offset;
    viewOnly = true;
  }
  m_window.UpdateCoordinateStatus(anchor);
  // A pan or zoom changes nothing drawn: the canvas may move or stretch its picture of the
  // drawing first.
  if (viewOnly)
    m_window.RefreshMovedView();
  else
    m_window.RefreshCanvas(false);
}

// ---- gestures ----

bool CanvasInput::Gesture(const GestureEvent& e)
{
  EditorState& s = m_state;
  if (e.kind == GestureKind::Zoom) {
    if (e.begins || s.input.FGestureLastZoomDistance <= 0.0f) {
      s.input.FGestureLastZoomDistance = e.distance;
    } else if (e.distance > 0.0f) {
      ViewTransform v = view();
      v.zoomAbout(e.location, s.view.FScale.x * e.distance / s.input.FGestureLastZoomDistance, s.view.FFittedScale);
      s.view.FScale = v.scale;
      s.view.FOffset = v.offset;
      s.input.FGestureLastZoomDistance = e.distance;
      m_window.RefreshCanvas(false);
    }
    if (e.ends) s.input.FGestureLastZoomDistance = 0.0f;
    return true;
  }
  if (e.kind == GestureKind::Pan) {
    if (e.begins) {
      s.input.FGesturePrevLocation = e.location;
    } else {
      s.view.FOffset += e.location - s.input.FGesturePrevLocation;
      s.input.FGesturePrevLocation = e.location;
      m_window.RefreshCanvas(false);
    }
    return true;
  }
  return false;
}

} // namespace skivora
