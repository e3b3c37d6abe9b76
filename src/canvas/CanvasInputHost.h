#pragma once
// What the canvas input state machine asks of the rest of the editor. CanvasInput decides what a
// press, move, release, double click, wheel turn or gesture means; what it then does outside its
// own state goes through two hosts that every canvas has, and through the optional features of
// CanvasFeatures.h:
//   - CanvasDocumentHost: queries of the drawing (hit tests, snapping, selection), intersection
//     upkeep and the moves of shapes and handles; DocumentInputHost answers them from the
//     document;
//   - CanvasWindowHost: what the window shows and owns: repaint, cursor, undo steps, status
//     texts, menus, focus and the tool controls.
// Both are wholly abstract: a host that forgets an operation does not build.
#include "canvas/InputEvents.h"
#include "canvas/ToolButtons.h"
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

// A request to open the selection menu at a right click.
struct SelectionMenuRequest {
  TPointF canvasPos;
  TSK_Path* shape = nullptr; // the selected shape under the pointer, if any
  bool lineActions = false;  // make horizontal / vertical
  bool goldenSpiral = false;
  bool resolveIssues = false;
  bool trimToClose = false;
};

enum class CanvasCursor { Default, MoveAll, Wait };

class CanvasDocumentHost {
public:
  virtual ~CanvasDocumentHost() = default;

  // Radius of DOT shapes in millimetres.
  virtual float DotRadius() const = 0;

  // ---- queries of the drawing ----
  // A snap point within radiusPx canvas pixels of (x, y), in millimetres.
  virtual std::optional<TPointF> SnapPoint(bool excludeSelected, float x, float y, float radiusPx,
                                           bool excludeHoles) = 0;
  // Shapes under the canvas point, topmost first: handle radius 7 px, wide radius 10 px with
  // the nearest only, else 4 px; OTHER shapes and closed outlines also by their inside; every
  // visible layer or the active one only.
  virtual std::vector<TSK_Path*> ShapesAtScreenPoint(bool handleRadius, float x, float y, bool wideRadius,
                                                     bool includeOther, bool allLayers) = 0;
  // Selected shapes, one per mandala.
  virtual std::vector<TSK_Path*> GetSelectedShapes(bool excludeDots, bool excludeHoles) = 0;
  virtual int CountSelectedShapes(bool excludeDots, bool excludeHoles) = 0;
  // The shape's own line type is shown (or it has none).
  virtual bool IsOwnPaletteEntryVisible(const TSK_Path& shape) const = 0;
  virtual std::optional<TRectF> GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes) = 0;
  virtual std::vector<TSK_Path*> GetHolesOnSelection(const std::vector<TSK_Path*>& shapes) = 0;
  virtual TSK_Path* FindSelectableShapeAt(float x, float y) = 0;
  // The first shape under the canvas point on a layer other than the active one; null for none.
  virtual TSK_Path* FindDraggableShapeAt(float x, float y) = 0;

  // ---- selection ----
  virtual void DeselectAll() = 0;
  virtual bool SelectConnectedChain(TPointF canvasPoint, bool branch) = 0;
  virtual void SelectInRectangle(TPointF canvasStart, TPointF canvasEnd, ShiftState shift) = 0;
  virtual void SelectGroupMembers(bool ungroup) = 0;
  virtual void ForgetSelectedGroupBounds() = 0;
  virtual void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes) = 0;

  // ---- snapping helpers ----
  // Sets FRotationCenter to the drag anchor among the selected shapes of the list.
  virtual void CollectDragSnapPoints(const std::vector<TSK_Path*>& shapes) = 0;
  virtual void AddCircleTangentSnapPoints(TPointF from) = 0;
  // The point markers of the shape nearest to p (the snap-target rings); single: the shape
  // offers one point only (a template or a text).
  virtual std::vector<TPointF> NearestShapePoints(TPointF p, bool& single) = 0;

  // ---- intersections ----
  virtual void UpdateIntersectionsOf(TSK_Path& shape) = 0;
  virtual void RemoveIntersectionsOf(TSK_Path& shape) = 0;
  // The same for many shapes in one pass each, as commands on a whole selection need; the
  // records come out as from a call per shape in list order.
  virtual void UpdateIntersectionsOf(const std::vector<TSK_Path*>& shapes) = 0;
  virtual void RemoveIntersectionsOf(const std::vector<TSK_Path*>& shapes) = 0;

  // ---- moves of shapes and handles ----
  // Moves one shape by the offset; intersections, repaint and undo are the caller's.
  virtual void MoveShapeBy(TSK_Path& shape, TPointF offset, bool updateMandalaCopies) = 0;
  virtual void SetBezierControlPoint(TSK_Path& curve, bool isCP1, TPointF pt) = 0;
  // Gives the curve joined at the handle's end the handle mirrored through the joint from m.
  virtual void MirrorOpponentHandle(TSK_Path& curve, bool isCP1, TPointF m) = 0;
  // The joined curve's control points with its handle at the joint mirrored from m; null when
  // no curve is joined at the handle's end. Used by the live preview.
  virtual std::unique_ptr<TSK_Path> MirroredOpponentPreview(TSK_Path& curve, bool isCP1, TPointF m) = 0;
  // The document changed in a way no undo step records.
  virtual void MarkModified() = 0;
};

class CanvasWindowHost {
public:
  virtual ~CanvasWindowHost() = default;

  // ---- canvas ----
  virtual TPointF canvasSize() const = 0;
  // Repaints the canvas and the rulers, or the rulers only.
  virtual void RefreshCanvas(bool rulersOnly) = 0;
  // Repaints the canvas and the rulers after a change of what is drawn over the shapes alone
  // (the pointer's marks, the tools' previews, the rubber band); a host that keeps no picture of
  // the shapes repaints everything.
  virtual void RefreshOverlays() { RefreshCanvas(false); }
  // The same after the view alone moved (a drag of the view): nothing drawn changed, only where
  // it lies; a host that keeps no picture of the shapes repaints everything.
  virtual void RefreshMovedView() { RefreshCanvas(false); }
  // The same after these shapes alone moved, besides what is drawn over the shapes (a step of a
  // drag); a host that keeps no picture of the shapes repaints everything.
  virtual void RefreshMovedShapes(const std::vector<TSK_Path*>& shapes)
  {
    (void)shapes;
    RefreshCanvas(false);
  }
  // The same when a move of these shapes ended: besides them, the marks drawn over the shapes
  // that follow the document (intersection marks) changed.
  virtual void RefreshMovedShapesAndMarks(const std::vector<TSK_Path*>& shapes)
  {
    (void)shapes;
    RefreshCanvas(false);
  }
  virtual void setCursor(CanvasCursor cursor) = 0;
  // Milliseconds of a steady clock (wraps like the platform's tick count).
  virtual uint32_t tickCount() const = 0;

  // ---- undo ----
  virtual void TakeUndoSnapshot() = 0;
  // A step whose every change the document's listeners heard (StepWrites::HeardOnly): it costs
  // what changed rather than a look at every shape.
  virtual void TakeHeardUndoSnapshot() = 0;
  // Takes the snapshot owed by wheel rotation or scaling, if any.
  virtual void FlushPendingSnapshot() = 0;

  // ---- status texts ----
  virtual void UpdateCoordinateStatus(TPointF canvasPos) = 0;
  virtual void UpdateSelectionActions() = 0;
  virtual void ShowShapeInfo(TSK_Path& shape) = 0;
  virtual void ShowLineAngleInfo() = 0;
  virtual void ShowRangeLabel(const std::string& text) = 0;

  // ---- menus ----
  virtual void ShowBezierHandleMenu(TPointF canvasPos) = 0;
  virtual void ShowSelectionMenu(const SelectionMenuRequest& request) = 0;

  // ---- housekeeping at a pointer move ----
  // Number boxes, buttons and the memo give up focus so that keys reach the canvas; the side
  // bar follows its pin.
  virtual void ReleaseEditFocus() = 0;
  // A text box for typing (the text tool's box or the project memo) has focus.
  virtual bool TypingFocus() const = 0;
  virtual void CloseIME() = 0;

  // ---- the window's controls ----
  // The tool bar shows this tool's button pressed (a switch made by code).
  virtual void ShowPressedTool(ToolButton tool) = 0;
  // Shows an option page of the top tab control ("tabTop_Home", "tabTop_Line", ...).
  virtual void ShowTopTab(const std::string& name) = 0;
  // Shows or hides the right tab control; page names one of its pages to show.
  virtual void ShowRightTab(bool visible, const std::string& page) = 0;
  // The tool switch leaves pending modes: tangent construction, export of catalogues, text
  // editing, the temporary shape of the marking tools, the stitch pattern overlay, the
  // stitching tool's reach-circle crossings.
  virtual void LeavePendingModes(bool leatherSimulatorPressed, bool textToolPressed) = 0;
  // The tool switch has shown the tool's pages: a part with a page of its own for the tool shows
  // it now, whichever way the tool was chosen.
  virtual void ToolSwitched(ToolButton tool) = 0;
  // Makes palette entry `index` the current pen.
  virtual void SelectPalette(int index) = 0;
  // Alt+wheel with the arc tool: the radius or ratio box one step down or up.
  virtual void StepArcToolBox(bool up) = 0;
};

} // namespace skivora
