// What a release does once the drag endings are settled: finishing an end drag, a Bézier
// handle drag or a rubber band, the active tool's click action, click selection and the
// context menus.
#include "canvas/CanvasInput.h"
#include "canvas/DrawingToolSizes.h"
#include "document/EditorState.h"
#include "geometry/SKPath.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

// Two click points are the same when each coordinate is the same single value (sameSingle).
bool sameClickPoint(TPointF a, TPointF b)
{
  return sameSingle(a.x, b.x) && sameSingle(a.y, b.y);
}

bool isClosedOther(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::Other) && shape.fillPath();
}

// The hourglass while a long tool action runs; the normal cursor afterwards, also on failure.
class WaitCursor {
public:
  explicit WaitCursor(CanvasInputHost& host) : m_host(host) { m_host.setCursor(CanvasCursor::Wait); }
  ~WaitCursor() { m_host.setCursor(CanvasCursor::Default); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

private:
  CanvasInputHost& m_host;
};

} // namespace

void CanvasInput::releaseTail()
{
  m_state.FIsRangeSelecting = false;
  if (m_state.FIsMentoriMode) tools().FilletSelectedCorners();
  UpdateSelectionBounds();
  m_host.RefreshCanvas(true);
}

void CanvasInput::dispatchRelease(const MouseEvent& e, bool wasMouseDown)
{
  EditorState& s = m_state;
  const float x = e.pos.x;
  const float y = e.pos.y;
  const bool left = e.button == MouseButton::Left;
  const bool isClick = IsAtPressPoint(s.FFirstMousePos, x, y);
  const ShiftState& shift = m_input.FLastShiftState;

  if (isPressed(ToolButton::sbDistMarkLine) && !shift.alt && left) {
    const TPointF at = s.Clicked_Points.empty() && s.FStickyExists ? s.FStickyPoint : ScreenToWorld(e.pos);
    s.FShapeCreated = tools().AddDistanceMarks(at);
    m_host.RefreshCanvas(false);
  } else if (shift.alt && shift.ctrl) {
    // Alt+Ctrl click: the line type of the shape under the pointer becomes the pen.
    s.FIsRangeSelecting = false;
    const std::vector<TSK_Path*> hits = m_host.ShapesAtScreenPoint(false, x, y, true, true, true);
    if (!hits.empty() && hits.front()->FPalletIndex >= 0 && hits.front()->FPalletIndex <= 39)
      m_host.SelectPalette(hits.front()->FPalletIndex);
    return;
  }

  if (s.FIsEdgeDragging && !isClick) {
    FinishEdgeDragging();
    s.FIsEdgeDragging = false;
    m_input.FDraggingEdges.clear();
    m_host.RefreshCanvas(false);
    m_host.ShowLineAngleInfo();
    releaseTail();
    return;
  }

  if (m_input.FBezierEditInfo.IsBezierEditing && wasMouseDown) {
    if (!isClick) {
      TBezierEditingInfo info = m_input.FBezierEditInfo;
      m_input.FBezierEditInfo.IsBezierEditing = false;
      TPointF q = ScreenToWorldSnapped(s.FLastMousePos);
      if (shift.shift && !shift.ctrl) q = ConstrainHandleDirection(info, q);
      if (info.p) {
        m_host.SetBezierControlPoint(*info.p, info.IsCP1, q);
        if (shift.shift && shift.ctrl) m_host.MirrorOpponentHandle(*info.p, info.IsCP1, q);
      }
      m_input.FBezierEditInfo = TBezierEditingInfo{};
      m_host.RefreshCanvas(false);
      m_host.TakeUndoSnapshot();
    }
    releaseTail();
    return;
  }

  if (s.FIsStitchTool && !s.FIsRangeSelecting && left) {
    tools().AutoPrickAt(x, y);
    m_host.RefreshCanvas(false);
    releaseTail();
    return;
  }

  const float fromPress = float((e.pos - s.FFirstMousePos).length());
  if (shift.alt && left && !s.FShapeCreated && fromPress < ClickRadiusPx::AltSplit) {
    if (tools().SplitAtClick(x, y)) {
      s.FIsRangeSelecting = false;
      return;
    }
  }

  if (s.FIsRangeSelecting && !isClick) {
    s.FIsRangeSelecting = false;
    m_host.SelectInRectangle(s.FFirstMousePos, e.pos, e.shift);
    m_host.SelectGroupMembers(false);
    m_host.UpdateSelectionActions();
    releaseTail();
    return;
  }

  if (e.button == MouseButton::Right && !s.FShapeCreated && isClick) {
    openContextMenu(e);
    releaseTail();
    return;
  }
  if (!left || s.FShapeCreated) {
    releaseTail();
    return;
  }

  s.FSplitNotSelectedWarning = false;
  if (shift.alt && tools().SplitAtClick(x, y)) {
    s.FIsRangeSelecting = false;
    return;
  }
  const bool filletWithoutCtrl = isPressed(ToolButton::sbMentori) && s.FOptions.MentoriWithoutCtrl;
  if (!(shift.shift || shift.ctrl || s.FIsOffsetMode || s.FOptions.IncrementalSelectionMode || filletWithoutCtrl))
    m_host.DeselectAll();

  if (!isClick) {
    m_host.ShowRangeLabel("Mouse up pos is not same as the first pos. " + formatShortNumber(double(fromPress)));
    releaseTail();
    return;
  }

  const TPointF p = s.FStickyExists ? s.FStickyPoint : ScreenToWorld(e.pos);
  if (!shift.alt && !clickTool(e, p)) return;
  if (!s.FShapeCreated) clickSelection(e, p);
  releaseTail();
}

bool CanvasInput::clickTool(const MouseEvent& e, TPointF p)
{
  EditorState& s = m_state;
  const ShiftState& shift = m_input.FLastShiftState;
  const std::vector<TPointF>& picked = s.Clicked_Points;
  const bool same = !picked.empty() && sameClickPoint(picked.back(), p);
  ToolClickActions& t = tools();
  (void)e;

  switch (m_input.pressedTool) {
  case ToolButton::sbBezier:
    if (same) break;
    if (s.FIsMandalaMode && picked.size() == 3) {
      WaitCursor wait(m_host);
      t.AddMandalaBezier(picked[0], picked[1], picked[2], p, nullptr);
    } else {
      t.AddBezierPoint(p, true, true, true);
    }
    s.FShapeCreated = true;
    break;
  case ToolButton::sbLine:
    if (same) break;
    if (s.FIsMandalaMode && picked.size() == 1) {
      WaitCursor wait(m_host);
      TPointF q = p;
      if (shift.shift || t.IsLineHorizontalMode()) q = t.ConstrainDragPoint(picked[0], p);
      t.AddMandalaLine(picked[0], q);
    } else {
      t.AddLineOrRectPoint(p, false, shift, false, true, true, true);
    }
    s.FShapeCreated = true;
    break;
  case ToolButton::sbRect:
    if (same) break;
    if (s.FIsMandalaMode && picked.size() == 1) {
      WaitCursor wait(m_host);
      t.AddMandalaLines(picked[0], p);
    } else {
      t.AddLineOrRectPoint(p, true, shift, false, true, true, true);
      m_host.RefreshCanvas(false);
    }
    s.FShapeCreated = true;
    break;
  case ToolButton::sbCircle:
    if (same) break;
    if (s.FIsMandalaMode && picked.size() == 1) {
      WaitCursor wait(m_host);
      std::vector<std::unique_ptr<TSK_Path>> shapes = t.MakeCircle(p, shift);
      for (auto& shape : shapes) {
        shape->SetSelected(false);
        if (isKind(*shape, TShapeKind::Ellipse))
          t.AddMandalaEllipse(*shape);
        else
          t.AddMandalaBezier(shape->FStartPt, shape->FBezierCp1, shape->FBezierCp2, shape->FEndPt, shape.get());
      }
      if (shapes.size() > 1) m_host.TakeUndoSnapshot();
    } else {
      const std::vector<TSK_Path*> shapes = t.AddCircle(p, shift, true, true);
      if (!shapes.empty()) m_host.TakeUndoSnapshot();
      m_host.RefreshCanvas(false);
    }
    s.FShapeCreated = true;
    break;
  case ToolButton::sbCenterLine:
    if (same) break;
    s.FShapeCreated = t.AddCenterLinePoint(p);
    m_host.UpdateSelectionActions();
    m_host.RefreshCanvas(false);
    break;
  case ToolButton::sbDimensionLine:
    // Any modifier key makes the click a selecting click.
    if (same || !shift.noKeys()) break;
    s.FShapeCreated = t.AddDimensionPoint(p);
    m_host.UpdateSelectionActions();
    m_host.RefreshCanvas(false);
    break;
  case ToolButton::sbDot:
    if (same) break;
    t.AddDotOrTemplate(p, true);
    s.FShapeCreated = true;
    break;
  case ToolButton::sbArc:
    if (same) break;
    if (s.FIsMandalaMode && picked.size() == 2) {
      WaitCursor wait(m_host);
      if (std::unique_ptr<TSK_Path> arc = t.MakeArcPoint(p)) t.AddMandalaArc(*arc, true);
    } else {
      t.AddArcPoint(p, true);
    }
    s.FShapeCreated = true;
    break;
  case ToolButton::sbTrimming: {
    WaitCursor wait(m_host);
    s.FShapeCreated = t.IsNotchModeChecked() ? t.PickNotchPoint(p) : t.TrimAtPoint(p);
    m_host.RefreshCanvas(false);
    break;
  }
  default:
    break;
  }
  return true;
}

void CanvasInput::clickSelection(const MouseEvent& e, TPointF p)
{
  EditorState& s = m_state;
  const ShiftState& shift = m_input.FLastShiftState;
  const bool narrow = shift.ctrl || shift.shift;
  const bool allLayers = shift.alt || s.FIsOffsetMode;
  std::vector<TSK_Path*> hits = m_host.ShapesAtScreenPoint(false, e.pos.x, e.pos.y, !narrow, false, allLayers);
  if (hits.empty())
    hits = m_host.ShapesAtScreenPoint(false, e.pos.x, e.pos.y, !narrow, true, allLayers || s.FInLineSymmetryMode);

  const bool filled = std::any_of(hits.begin(), hits.end(), [](TSK_Path* hit) { return isClosedOther(*hit); });
  const bool leather = isPressed(ToolButton::sbLeatherSimulator);
  int count = 0;
  for (TSK_Path* hit : hits) {
    if (leather && filled && !isClosedOther(*hit)) continue;

    if (s.FSelectNextStitchingHoleMode) {
      if (isKind(*hit, TShapeKind::StitchHole) && s.FLastStitch && s.FLastStitch != hit &&
          s.PathList->indexOf(s.FLastStitch) >= 0) {
        linkNextHole(*hit);
        ++count;
        m_host.TakeUndoSnapshot();
        break;
      }
      continue;
    }
    if (s.FInLineSymmetryMode) {
      if (isKind(*hit, TShapeKind::Line)) {
        m_host.MirrorSymmetryTargets(*hit);
        return;
      }
      continue;
    }
    if (s.FIsOffsetMode && (isKind(*hit, TShapeKind::Other) || isKind(*hit, TShapeKind::Text))) continue;

    if (shift.ctrl) {
      const bool reachable = m_host.IsOwnPaletteEntryVisible(*hit) && hit->FLayerID == s.FActiveLayer;
      if (reachable || shift.alt || s.FIgnoreLayer) hit->SetSelected(!hit->FSelected);
    } else {
      hit->SetSelected(true);
      if (!s.FFirstSelection) s.FFirstSelection = hit;
    }
    if (hit->FSelected && hit->FMandalaID > 0) {
      s.FLastMandalaCenter = hit->FMandalaCenter;
      m_host.ShowMandalaOf(*hit);
    }
    hit->FClickedPoint = p;
    hit->FIsManuallyClicked = true;
    m_host.ShowShapeInfo(*hit);
    ++count;
    if (isKind(*hit, TShapeKind::Text)) {
      if (hit->FSelected) {
        m_host.OpenTextForEditing(*hit);
        s.FEditingText = hit;
      } else if (s.FEditingText == hit) {
        s.FEditingText = nullptr;
        m_host.EndTextEditing();
      }
    }
  }
  m_host.ShowLineAngleInfo();

  if (count == 0) {
    if ((isPressed(ToolButton::sbSelect) || leather) && !shift.ctrl) {
      m_host.DeselectAll();
      s.FShow_intersections = false;
      m_host.RefreshCanvas(false);
    } else if (s.FIsOffsetMode) {
      tools().CommitOffset();
      m_host.UpdateSelectionActions();
    } else if (isPressed(ToolButton::sbText)) {
      tools().StartTextShape();
      m_host.ShowTopTab("tabTop_Text");
      m_host.RefreshCanvas(false);
    } else if (isPressed(ToolButton::sbMentori)) {
      m_host.DeselectAll();
      m_host.RefreshCanvas(false);
    }
  } else {
    m_host.SelectGroupMembers(false);
    m_host.UpdateSelectionActions();
    m_host.RefreshCanvas(false);
  }
}

void CanvasInput::linkNextHole(TSK_Path& hole)
{
  EditorState& s = m_state;
  TSK_Path& last = *s.FLastStitch;
  if (last.FNextStitchID >= 0 && last.FPrevStitchID < 0) {
    // The run continues backwards from the last hole.
    hole.FNextStitchID = last.ID();
    last.FPrevStitchID = hole.ID();
    if (hole.FPrevStitchID == last.ID()) hole.FPrevStitchID = -1;
    if (last.FNextStitchID == hole.ID()) last.FNextStitchID = -1;
  } else {
    hole.FPrevStitchID = last.ID();
    last.FNextStitchID = hole.ID();
    if (hole.FNextStitchID == last.ID()) hole.FNextStitchID = -1;
    if (last.FPrevStitchID == hole.ID()) last.FPrevStitchID = -1;
  }
  s.FLastStitch = &hole;
  hole.SetSelected(true);
  hole.calcStitchInOutPos();
}

void CanvasInput::openContextMenu(const MouseEvent& e)
{
  EditorState& s = m_state;
  m_input.FBezierEditInfo = FindBezierHandleAt(e.pos.x, e.pos.y);
  if (m_input.FBezierEditInfo.IsBezierEditing) {
    m_host.ShowBezierHandleMenu(e.pos);
    return;
  }
  const bool found = m_host.FindDraggableShapeAt(e.pos.x, e.pos.y);
  if (found) m_host.UpdateSelectionActions();
  if (m_host.CountSelectedShapes(true, false) == 0 && !found) return;

  TSK_Path* shape = m_host.FindSelectableShapeAt(e.pos.x, e.pos.y);
  s.FLastRightClickMousePosItem = shape;
  s.FLastRightClickRealPos = ScreenToWorld(e.pos);
  SelectionMenuRequest request;
  request.canvasPos = e.pos;
  request.shape = shape;
  if (shape) {
    request.lineActions = isKind(*shape, TShapeKind::Line);
    request.goldenSpiral = isKind(*shape, TShapeKind::Arc);
    request.resolveIssues = m_host.CheckLintOf(*shape);
    request.trimToClose =
        isKind(*shape, TShapeKind::Line) || isKind(*shape, TShapeKind::Arc) || isKind(*shape, TShapeKind::Bezier);
  }
  m_host.ShowSelectionMenu(request);
}

} // namespace skivora
