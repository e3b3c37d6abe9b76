// What a release does once the drag endings are settled: finishing an end drag, a Bézier
// handle drag or a rubber band, the active tool's click action, click selection and the
// context menus.
#include "canvas/CanvasInput.h"
#include "canvas/DrawingToolSizes.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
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
  explicit WaitCursor(CanvasWindowHost& window) : m_window(window) { m_window.setCursor(CanvasCursor::Wait); }
  ~WaitCursor() { m_window.setCursor(CanvasCursor::Default); }
  // A copy would reset the cursor when it is destroyed, while the action is still running.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

private:
  CanvasWindowHost& m_window;
};

} // namespace

// Shared ending of most release paths. It clears FIsRangeSelecting, so a path that depends on that
// flag reads it first; filleting precedes the bounds update and the repaint so that both see its
// result.
void CanvasInput::releaseTail()
{
  m_state.input.FIsRangeSelecting = false;
  if (inMode(CanvasInputMode::Mentori) && m_features.fillet) m_features.fillet->FilletSelectedCorners();
  UpdateSelectionBounds();
  m_window.RefreshCanvas(true);
}

// Works as a chain of cases in which the first match normally takes the release and returns, so
// their order is part of the behaviour: end and handle drags come before the split, the rubber
// band and the context menu, and tools and selection come last. A path that returns without
// releaseTail clears FIsRangeSelecting itself.
void CanvasInput::dispatchRelease(const MouseEvent& e, bool wasMouseDown)
{
  EditorState& s = m_state;
  const float x = e.pos.x;
  const float y = e.pos.y;
  const bool left = e.button == MouseButton::Left;
  const bool isClick = IsAtPressPoint(s.input.FFirstMousePos, x, y);
  const ShiftState& shift = m_input.FLastShiftState;

  // No return follows: if the marks were added, FShapeCreated later ends the release before the
  // tools; if not, it goes on as an ordinary one.
  if (isPressed(ToolButton::sbDistMarkLine) && !shift.alt && left) {
    const TPointF at =
        s.input.Clicked_Points.empty() && s.snap.FStickyExists ? s.snap.FStickyPoint : ScreenToWorld(e.pos);
    s.input.FShapeCreated = m_features.marking && m_features.marking->AddDistanceMarks(at);
    m_window.RefreshCanvas(false);
  } else if (shift.alt && shift.ctrl) {
    // Alt+Ctrl click: the line type of the shape under the pointer becomes the pen.
    s.input.FIsRangeSelecting = false;
    const std::vector<TSK_Path*> hits = m_doc.ShapesAtScreenPoint(false, x, y, true, true, true);
    if (!hits.empty() && hits.front()->FPalletIndex >= 0 && hits.front()->FPalletIndex <= 39)
      m_window.SelectPalette(hits.front()->FPalletIndex);
    return;
  }

  if (s.input.FIsEdgeDragging && !isClick) {
    // The shapes are collected while FDraggingEdges is still filled, because refreshAfterMove
    // needs them after the list has been emptied.
    const std::vector<TSK_Path*> moved = shapesWithDraggedEnds();
    FinishEdgeDragging();
    m_input.FDraggingEdges.clear();
    refreshAfterMove(moved);
    m_window.ShowLineAngleInfo();
    releaseTail();
    return;
  }

  if (m_input.FBezierEditInfo.IsBezierEditing && wasMouseDown) {
    if (!isClick) {
      TBezierEditingInfo info = m_input.FBezierEditInfo;
      m_input.FBezierEditInfo.IsBezierEditing = false;
      TPointF q = ScreenToWorldSnapped(s.input.FLastMousePos);
      // Shift alone constrains the direction of the handle; Shift with Ctrl leaves the snapped
      // point as it is and mirrors the opposite handle instead.
      if (shift.shift && !shift.ctrl) q = ConstrainHandleDirection(info, q);
      if (info.p) {
        m_doc.SetBezierControlPoint(*info.p, info.IsCP1, q);
        if (shift.shift && shift.ctrl) m_doc.MirrorOpponentHandle(*info.p, info.IsCP1, q);
      }
      m_input.FBezierEditInfo = TBezierEditingInfo{};
      m_window.RefreshCanvas(false);
      m_window.TakeUndoSnapshot();
    }
    releaseTail();
    return;
  }

  if (inMode(CanvasInputMode::Stitch) && !s.input.FIsRangeSelecting && left) {
    if (m_features.stitching) m_features.stitching->AutoPrickAt(x, y);
    m_window.RefreshCanvas(false);
    releaseTail();
    return;
  }

  const float fromPress = float((e.pos - s.input.FFirstMousePos).length());
  // A small movement still counts as a click here, up to but not including
  // ClickRadiusPx::AltSplit; the test comes before the rubber band so that such a movement can
  // split rather than select.
  if (shift.alt && left && !s.input.FShapeCreated && fromPress < ClickRadiusPx::AltSplit) {
    if (m_features.split && m_features.split->SplitAtClick(x, y)) {
      s.input.FIsRangeSelecting = false;
      return;
    }
  }

  if (s.input.FIsRangeSelecting && !isClick) {
    s.input.FIsRangeSelecting = false;
    m_doc.SelectInRectangle(s.input.FFirstMousePos, e.pos, e.shift);
    m_doc.SelectGroupMembers(false);
    m_window.ShowLineAngleInfo();
    m_window.UpdateSelectionActions();
    // The canvas shows the new selection, not only the rulers.
    m_window.RefreshCanvas(false);
    releaseTail();
    return;
  }

  if (e.button == MouseButton::Right && !s.input.FShapeCreated && isClick) {
    openContextMenu(e);
    releaseTail();
    return;
  }
  // Past this point the button is the left one and FShapeCreated is false, which clickTool relies
  // on when it leaves the flag untouched.
  if (!left || s.input.FShapeCreated) {
    releaseTail();
    return;
  }

  s.paint.FSplitNotSelectedWarning = false;
  // This attempt has no distance limit, so an Alt release further from the press can split too if
  // no rubber band was being drawn.
  if (shift.alt && m_features.split && m_features.split->SplitAtClick(x, y)) {
    s.input.FIsRangeSelecting = false;
    return;
  }
  const bool filletWithoutCtrl = isPressed(ToolButton::sbMentori) && s.settings.FOptions.MentoriWithoutCtrl;
  // A plain click starts a new selection, so the old one goes before clickSelection adds its hits.
  // This also happens when the release is away from the press point and neither tool nor selection
  // runs.
  if (!(shift.shift || shift.ctrl || inMode(CanvasInputMode::Offset) || s.settings.FOptions.IncrementalSelectionMode ||
        filletWithoutCtrl))
    m_doc.DeselectAll();

  if (!isClick) {
    m_window.ShowRangeLabel("Mouse up pos is not same as the first pos. " + formatShortNumber(double(fromPress)));
    releaseTail();
    return;
  }

  const TPointF p = s.snap.FStickyExists ? s.snap.FStickyPoint : ScreenToWorld(e.pos);
  if (!shift.alt && !clickTool(e, p)) return;
  if (!s.input.FShapeCreated) clickSelection(e, p);
  releaseTail();
}

// Uses the number of points already in Clicked_Points to tell whether this click completes a
// mandala shape; earlier clicks go to the ordinary drawing tool. FShapeCreated tells the caller
// that the click is used up, even when it only placed a first point; left false, it lets the click
// select.
bool CanvasInput::clickTool(const MouseEvent& e, TPointF p)
{
  EditorState& s = m_state;
  const ShiftState& shift = m_input.FLastShiftState;
  const std::vector<TPointF>& picked = s.input.Clicked_Points;
  // A repeated click on the last point adds nothing in the tools that place points: their cases
  // break with FShapeCreated false and the click selects instead.
  const bool same = !picked.empty() && sameClickPoint(picked.back(), p);
  DrawingToolClicks* drawing = m_features.drawing;
  MandalaDrawing* mandala = mandalaMode() ? m_features.mandala : nullptr;
  ToolClickFlags flags;
  flags.shift = shift.shift;
  (void)e;

  switch (m_input.pressedTool) {
  case ToolButton::sbBezier:
    if (same || !drawing) break;
    // Three stored points and this click make the four of a Bézier: start, first control, second
    // control, end.
    if (mandala && picked.size() == 3) {
      WaitCursor wait(m_window);
      mandala->AddMandalaBezier(picked[0], picked[1], picked[2], p, nullptr);
    } else {
      drawing->AddBezierPoint(p, ToolClickFlags{});
    }
    s.input.FShapeCreated = true;
    break;
  case ToolButton::sbLine:
    if (same || !drawing) break;
    if (mandala && picked.size() == 1) {
      WaitCursor wait(m_window);
      TPointF q = p;
      // AddLineOrRectPoint is bypassed on this path, so Shift and the horizontal mode have to be
      // applied here.
      if (shift.shift || drawing->IsLineHorizontalMode()) q = drawing->ConstrainDragPoint(picked[0], p);
      mandala->AddMandalaLine(picked[0], q);
    } else {
      drawing->AddLineOrRectPoint(p, false, flags);
    }
    s.input.FShapeCreated = true;
    break;
  case ToolButton::sbRect:
    if (same || !drawing) break;
    if (mandala && picked.size() == 1) {
      WaitCursor wait(m_window);
      mandala->AddMandalaLines(picked[0], p);
    } else {
      drawing->AddLineOrRectPoint(p, true, flags);
      m_window.RefreshCanvas(false);
    }
    s.input.FShapeCreated = true;
    break;
  case ToolButton::sbCircle:
    if (same || !drawing) break;
    if (mandala && picked.size() == 1) {
      WaitCursor wait(m_window);
      // The circle tool only builds the pieces here; they stay in made, outside the document, and
      // serve as patterns for the mandala. An ellipse is passed whole, while any other piece is
      // passed as a Bézier with its four points.
      ToolClickFlags apart = flags;
      apart.repaint = false;
      apart.addToDocument = false;
      CreatedShapes made = drawing->AddCircle(p, apart);
      for (auto& shape : made.owned) {
        shape->SetSelected(false);
        if (isKind(*shape, TShapeKind::Ellipse))
          mandala->AddMandalaEllipse(*shape);
        else
          mandala->AddMandalaBezier(shape->FStartPt, shape->FBezierCp1, shape->FBezierCp2, shape->FEndPt, shape.get());
      }
      if (made.owned.size() > 1) m_window.TakeUndoSnapshot();
    } else {
      if (!drawing->AddCircle(p, flags).empty()) m_window.TakeUndoSnapshot();
      m_window.RefreshCanvas(false);
    }
    s.input.FShapeCreated = true;
    break;
  case ToolButton::sbCenterLine:
    if (same || !m_features.marking) break;
    s.input.FShapeCreated = m_features.marking->AddCenterLinePoint(p);
    m_window.UpdateSelectionActions();
    m_window.RefreshCanvas(false);
    break;
  case ToolButton::sbDimensionLine:
    // Any modifier key makes the click a selecting click.
    if (same || !shift.noKeys() || !m_features.marking) break;
    s.input.FShapeCreated = m_features.marking->AddDimensionPoint(p);
    m_window.UpdateSelectionActions();
    m_window.RefreshCanvas(false);
    break;
  case ToolButton::sbDot:
    if (same || !m_features.marking) break;
    m_features.marking->AddDotOrTemplate(p, true);
    s.input.FShapeCreated = true;
    break;
  case ToolButton::sbArc:
    if (same || !drawing) break;
    // Two stored points and this click complete the arc. The result can be empty, so it is checked
    // before its first shape is used; the click is used up either way.
    if (mandala && picked.size() == 2) {
      WaitCursor wait(m_window);
      ToolClickFlags apart;
      apart.addToDocument = false;
      CreatedShapes made = drawing->AddArcPoint(p, apart);
      if (!made.owned.empty()) mandala->AddMandalaArc(*made.owned.front(), true);
    } else {
      drawing->AddArcPoint(p, ToolClickFlags{});
    }
    s.input.FShapeCreated = true;
    break;
  case ToolButton::sbTrimming: {
    if (!m_features.trim) break;
    WaitCursor wait(m_window);
    TrimToolClicks& trim = *m_features.trim;
    s.input.FShapeCreated = trim.IsNotchModeChecked() ? trim.PickNotchPoint(p) : trim.TrimAtPoint(p);
    m_window.RefreshCanvas(false);
    break;
  }
  default:
    break;
  }
  return true;
}

// The second search runs only when the first finds nothing, so the two sets of hits never mix;
// line symmetry mode opens it to all layers. clickSelection and offsetClickTarget both call this,
// so they judge a click by the same rules.
std::vector<TSK_Path*> CanvasInput::clickHits(TPointF canvasPos, const ShiftState& shift)
{
  const bool narrow = shift.ctrl || shift.shift;
  const bool allLayers = shift.alt || inMode(CanvasInputMode::Offset);
  std::vector<TSK_Path*> hits = m_doc.ShapesAtScreenPoint(false, canvasPos.x, canvasPos.y, !narrow, false, allLayers);
  if (hits.empty())
    hits = m_doc.ShapesAtScreenPoint(false, canvasPos.x, canvasPos.y, !narrow, true,
                                     allLayers || m_state.editing.FInLineSymmetryMode);
  return hits;
}

// One unselected piece decides for NewPiece at once; ChosenPiece means that every piece considered
// is selected. A text, a selected line and an unselected arc give NewPiece; the text alone gives
// EmptyCanvas.
OffsetClickTarget CanvasInput::offsetClickTarget(TPointF canvasPos)
{
  OffsetClickTarget target = OffsetClickTarget::EmptyCanvas;
  for (const TSK_Path* hit : clickHits(canvasPos, m_input.FLastShiftState)) {
    // The offset click passes over templates and texts, as clickSelection does.
    if (isKind(*hit, TShapeKind::Other) || isKind(*hit, TShapeKind::Text)) continue;
    if (!hit->FSelected) return OffsetClickTarget::NewPiece;
    target = OffsetClickTarget::ChosenPiece;
  }
  return target;
}

// Applies the click to the hits in turn and counts those it acted on. A count of zero means an
// empty click even if shapes lay under the pointer, such as a text in offset mode, which is
// skipped. The next-hole and line symmetry modes are tested early in the loop and replace ordinary
// selection while they are on. Hits are searched at the raw canvas position, whereas p may be the
// sticky point.
void CanvasInput::clickSelection(const MouseEvent& e, TPointF p)
{
  EditorState& s = m_state;
  const ShiftState& shift = m_input.FLastShiftState;
  std::vector<TSK_Path*> hits = clickHits(e.pos, shift);

  const bool filled = std::any_of(hits.begin(), hits.end(), [](TSK_Path* hit) { return isClosedOther(*hit); });
  const bool leather = isPressed(ToolButton::sbLeatherSimulator);
  int count = 0;
  for (TSK_Path* hit : hits) {
    if (leather && filled && !isClosedOther(*hit)) continue;

    if (s.stitch.FSelectNextStitchingHoleMode) {
      if (isKind(*hit, TShapeKind::StitchHole) && LinkNextStitchingHole(s.stitch, *s.document.PathList, *hit)) {
        ++count;
        m_window.TakeUndoSnapshot();
        break;
      }
      continue;
    }
    if (s.editing.FInLineSymmetryMode) {
      if (isKind(*hit, TShapeKind::Line)) {
        if (m_features.edits) m_features.edits->MirrorSymmetryTargets(*hit);
        // The first line hit is the mirror axis and ends the click here; releaseTail still runs in
        // dispatchRelease.
        return;
      }
      continue;
    }
    if (inMode(CanvasInputMode::Offset) && (isKind(*hit, TShapeKind::Other) || isKind(*hit, TShapeKind::Text)))
      continue;

    if (shift.ctrl) {
      const bool reachable = m_doc.IsOwnPaletteEntryVisible(*hit) && hit->FLayerID == s.layers.FActiveLayer;
      // A hit that may not be toggled keeps its state but is still counted, so the click is not
      // treated as an empty one.
      if (reachable || shift.alt || s.layers.FIgnoreLayer) hit->SetSelected(!hit->FSelected);
    } else {
      hit->SetSelected(true);
      if (!s.selection.FFirstSelection) s.selection.FFirstSelection = hit;
    }
    if (hit->FSelected && hit->FMandalaID > 0) {
      s.mandala.FLastMandalaCenter = hit->FMandalaCenter;
      if (m_features.mandala) m_features.mandala->ShowMandalaOf(*hit);
    }
    hit->SetClickedPoint(p);
    hit->FIsManuallyClicked = true;
    m_window.ShowShapeInfo(*hit);
    ++count;
    if (isKind(*hit, TShapeKind::Text)) {
      if (hit->FSelected) {
        if (m_features.text) m_features.text->OpenTextForEditing(*hit);
        m_window.ShowTopTab("tabTop_Text");
        s.text.FEditingText = hit;
      } else if (s.text.FEditingText == hit) {
        s.text.FEditingText = nullptr;
        if (m_features.text) m_features.text->EndTextEditing();
      }
    }
  }
  m_window.ShowLineAngleInfo();

  if (count == 0) {
    // dispatchRelease has already deselected on a plain click; this matters where it held back,
    // for instance with Shift or IncrementalSelectionMode.
    if ((isPressed(ToolButton::sbSelect) || leather) && !shift.ctrl) {
      m_doc.DeselectAll();
      s.paint.FShow_intersections = false;
      m_window.RefreshCanvas(false);
    } else if (inMode(CanvasInputMode::Offset)) {
      if (m_features.offset) m_features.offset->CommitOffset();
      m_window.UpdateSelectionActions();
    } else if (isPressed(ToolButton::sbText)) {
      if (m_features.text) m_features.text->StartTextShape(p);
      m_window.ShowTopTab("tabTop_Text");
      m_window.RefreshCanvas(false);
    } else if (isPressed(ToolButton::sbMentori)) {
      // Needed with MentoriWithoutCtrl, where dispatchRelease keeps the selection: a click on
      // empty canvas then clears it.
      m_doc.DeselectAll();
      m_window.RefreshCanvas(false);
    }
  } else {
    m_doc.SelectGroupMembers(false);
    m_window.UpdateSelectionActions();
    m_window.RefreshCanvas(false);
  }
}

// A Bézier handle under the pointer wins over shapes and gets its own menu. Otherwise the menu
// opens if something is selected or a shape is found, so request.shape may be null with the menu
// still shown; the fields that depend on a shape then keep their defaults.
void CanvasInput::openContextMenu(const MouseEvent& e)
{
  EditorState& s = m_state;
  m_input.FBezierEditInfo = FindBezierHandleAt(e.pos.x, e.pos.y);
  if (m_input.FBezierEditInfo.IsBezierEditing) {
    m_window.ShowBezierHandleMenu(e.pos);
    return;
  }
  const bool found = m_doc.FindDraggableShapeAt(e.pos.x, e.pos.y) != nullptr;
  if (found) m_window.UpdateSelectionActions();
  if (m_doc.CountSelectedShapes(true, false) == 0 && !found) return;

  TSK_Path* shape = m_doc.FindSelectableShapeAt(e.pos.x, e.pos.y);
  s.selection.FLastRightClickMousePosItem = shape;
  s.input.FLastRightClickRealPos = ScreenToWorld(e.pos);
  SelectionMenuRequest request;
  request.canvasPos = e.pos;
  request.shape = shape;
  if (shape) {
    request.lineActions = isKind(*shape, TShapeKind::Line);
    request.goldenSpiral = isKind(*shape, TShapeKind::Arc);
    request.resolveIssues = m_features.lint && m_features.lint->CheckLintOf(*shape);
    request.trimToClose =
        isKind(*shape, TShapeKind::Line) || isKind(*shape, TShapeKind::Arc) || isKind(*shape, TShapeKind::Bezier);
  }
  m_window.ShowSelectionMenu(request);
}

} // namespace skivora
