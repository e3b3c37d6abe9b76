#pragma once
// What the canvas input state machine asks of the rest of the editor. CanvasInput decides what
// a press, move, release, double click, wheel turn or gesture means; everything it then does
// outside its own state goes through these two interfaces:
//   - ToolClickActions: the drawing and editing tools' click actions, which the tools implement;
//   - CanvasInputHost: queries of the drawing (hit tests, snapping, selection), edits owned by
//     other commands, undo, repaint, status texts, menus and the window's controls.
// Every operation has a harmless default (nothing found, nothing done), so an editor can run
// before all of its parts exist; a tool whose actions are missing simply creates nothing.
#include "canvas/InputEvents.h"
#include "canvas/ToolButtons.h"
#include "geometry/SKPath.h"
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace skivora {

// The drawing tools' click actions, called by the click dispatch with the click point p in
// millimetres (snapped, or rounded to 0.001 mm). "Added" shapes belong to the document; shapes
// returned by the Make* variants belong to the caller (the mandala copies are made from them).
class ToolClickActions {
public:
  virtual ~ToolClickActions() = default;

  // Line and rectangle tools: records the point; a completing click creates the shape(s).
  virtual void AddLineOrRectPoint(TPointF p, bool isRect, ShiftState shift, bool raw, bool snapshot, bool select,
                                  bool repaint)
  {
    (void)p, (void)isRect, (void)shift, (void)raw, (void)snapshot, (void)select, (void)repaint;
  }
  virtual void AddBezierPoint(TPointF p, bool snapshot, bool repaint, bool select)
  {
    (void)p, (void)snapshot, (void)repaint, (void)select;
  }
  // Circle tool: the shapes added to the document (an ellipse, or its Bézier pieces).
  virtual std::vector<TSK_Path*> AddCircle(TPointF p, ShiftState shift, bool repaint, bool select)
  {
    (void)p, (void)shift, (void)repaint, (void)select;
    return {};
  }
  // The same shapes without adding them, for the mandala copies.
  virtual std::vector<std::unique_ptr<TSK_Path>> MakeCircle(TPointF p, ShiftState shift)
  {
    (void)p, (void)shift;
    return {};
  }
  // Arc tool in the mode of its tab; the arc added, or null while points are still missing.
  virtual TSK_Path* AddArcPoint(TPointF p, bool select)
  {
    (void)p, (void)select;
    return nullptr;
  }
  virtual std::unique_ptr<TSK_Path> MakeArcPoint(TPointF p)
  {
    (void)p;
    return nullptr;
  }
  // Each returns whether it created or changed a shape.
  virtual bool AddCenterLinePoint(TPointF p)
  {
    (void)p;
    return false;
  }
  virtual bool AddDimensionPoint(TPointF p)
  {
    (void)p;
    return false;
  }
  virtual void AddDotOrTemplate(TPointF p, bool select) { (void)p, (void)select; }
  virtual bool AddDistanceMarks(TPointF p)
  {
    (void)p;
    return false;
  }
  virtual bool TrimAtPoint(TPointF p)
  {
    (void)p;
    return false;
  }
  virtual bool PickNotchPoint(TPointF p)
  {
    (void)p;
    return false;
  }
  virtual bool IsNotchModeChecked() const { return false; }   // chkTrim_NotchMode
  virtual bool IsLineHorizontalMode() const { return false; } // rbLineHorizontal
  // The point p moved onto the horizontal or vertical through `from` (whichever is nearer).
  virtual TPointF ConstrainDragPoint(TPointF from, TPointF p)
  {
    (void)from;
    return p;
  }
  // Stitching tool: lays holes along the outline under the canvas point.
  virtual void AutoPrickAt(float x, float y) { (void)x, (void)y; }
  // Splits the shape under the canvas point; true when one was split.
  virtual bool SplitAtClick(float x, float y)
  {
    (void)x, (void)y;
    return false;
  }
  // Text tool: starts a new text shape at the click.
  virtual void StartTextShape() {}
  // Offset tool: commits the offset shown.
  virtual void CommitOffset() {}
  // Fillet tool: fillets or chamfers the selected corners.
  virtual void FilletSelectedCorners() {}

  // Mandala copies with the current pen.
  virtual void AddMandalaLine(TPointF a, TPointF b) { (void)a, (void)b; }
  virtual void AddMandalaLines(TPointF a, TPointF b) { (void)a, (void)b; }
  // pen: the shape whose pen the copies take; null: the current pen.
  virtual void AddMandalaBezier(TPointF st, TPointF cp1, TPointF cp2, TPointF ep, const TSK_Path* pen)
  {
    (void)st, (void)cp1, (void)cp2, (void)ep, (void)pen;
  }
  virtual void AddMandalaEllipse(const TSK_Path& ellipse) { (void)ellipse; }
  virtual void AddMandalaArc(const TSK_Path& arc, bool withIntersections) { (void)arc, (void)withIntersections; }
};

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

class CanvasInputHost {
public:
  virtual ~CanvasInputHost() = default;

  // ---- canvas ----
  virtual TPointF canvasSize() const { return {0.0f, 0.0f}; }
  // Radius of DOT shapes in millimetres.
  virtual float DotRadius() const { return 0.45f; }
  // Repaints the canvas and the rulers, or the rulers only.
  virtual void RefreshCanvas(bool rulersOnly) { (void)rulersOnly; }
  virtual void setCursor(CanvasCursor cursor) { (void)cursor; }
  // Milliseconds of a steady clock (wraps like the platform's tick count).
  virtual uint32_t tickCount() const { return 0; }

  // ---- queries of the drawing ----
  // A snap point within radiusPx canvas pixels of (x, y), in millimetres.
  virtual std::optional<TPointF> SnapPoint(bool excludeSelected, float x, float y, float radiusPx, bool excludeHoles)
  {
    (void)excludeSelected, (void)x, (void)y, (void)radiusPx, (void)excludeHoles;
    return std::nullopt;
  }
  // Shapes under the canvas point, topmost first: handle radius 7 px, wide radius 10 px with
  // the nearest only, else 4 px; OTHER shapes and closed outlines also by their inside; every
  // visible layer or the active one only.
  virtual std::vector<TSK_Path*> ShapesAtScreenPoint(bool handleRadius, float x, float y, bool wideRadius,
                                                     bool includeOther, bool allLayers)
  {
    (void)handleRadius, (void)x, (void)y, (void)wideRadius, (void)includeOther, (void)allLayers;
    return {};
  }
  // Selected shapes, one per mandala.
  virtual std::vector<TSK_Path*> GetSelectedShapes(bool excludeDots, bool excludeHoles)
  {
    (void)excludeDots, (void)excludeHoles;
    return {};
  }
  virtual int CountSelectedShapes(bool excludeDots, bool excludeHoles)
  {
    (void)excludeDots, (void)excludeHoles;
    return 0;
  }
  // The shape's own line type is shown (or it has none).
  virtual bool IsOwnPaletteEntryVisible(const TSK_Path& shape) const
  {
    (void)shape;
    return true;
  }
  virtual std::optional<TRectF> GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes)
  {
    (void)shapes;
    return std::nullopt;
  }
  virtual std::vector<TSK_Path*> GetHolesOnSelection(const std::vector<TSK_Path*>& shapes)
  {
    (void)shapes;
    return {};
  }
  virtual TSK_Path* FindSelectableShapeAt(float x, float y)
  {
    (void)x, (void)y;
    return nullptr;
  }
  // A draggable stitching shape under the canvas point (the stitching tools' own handles).
  virtual bool FindDraggableShapeAt(float x, float y)
  {
    (void)x, (void)y;
    return false;
  }

  // ---- selection ----
  virtual void DeselectAll() {}
  virtual bool SelectConnectedChain(TPointF canvasPoint, bool branch)
  {
    (void)canvasPoint, (void)branch;
    return false;
  }
  virtual void SelectInRectangle(TPointF canvasStart, TPointF canvasEnd, ShiftState shift)
  {
    (void)canvasStart, (void)canvasEnd, (void)shift;
  }
  virtual void SelectGroupMembers(bool ungroup) { (void)ungroup; }
  virtual void ForgetSelectedGroupBounds() {}
  virtual void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes) { (void)shapes; }

  // ---- snapping helpers ----
  // Sets FRotationCenter to the drag anchor among the selected shapes of the list.
  virtual void CollectDragSnapPoints(const std::vector<TSK_Path*>& shapes) { (void)shapes; }
  virtual void AddCircleTangentSnapPoints(TPointF from) { (void)from; }
  // A shift that makes the lone circle touch nearby lines; nullopt when there is none.
  virtual std::optional<TPointF> SnapCircleTangent(TSK_Path& circle)
  {
    (void)circle;
    return std::nullopt;
  }

  // ---- intersections ----
  virtual void UpdateIntersectionsOf(TSK_Path& shape) { (void)shape; }
  virtual void RemoveIntersectionsOf(TSK_Path& shape) { (void)shape; }

  // ---- edits owned by other commands ----
  // Moves one shape by the offset; intersections, repaint and undo are the caller's.
  virtual void MoveShapeBy(TSK_Path& shape, TPointF offset, bool updateMandalaCopies)
  {
    (void)shape, (void)offset, (void)updateMandalaCopies;
  }
  virtual void RotateSelectedShapes(float degrees) { (void)degrees; }
  virtual void ScaleSelectedShapes(float sx, float sy) { (void)sx, (void)sy; }
  virtual void StepSelectedThickness(int delta) { (void)delta; }
  virtual void DeleteSelectedShapes() {}
  virtual void UpdateMandalaCopies(TSK_Path& member, bool withIntersections) { (void)member, (void)withIntersections; }
  // The Bézier handle edits of the editing tools' queries.
  virtual void SetBezierControlPoint(TSK_Path& curve, bool isCP1, TPointF pt) { (void)curve, (void)isCP1, (void)pt; }
  // Gives the curve joined at the handle's end the handle mirrored through the joint from m.
  virtual void MirrorOpponentHandle(TSK_Path& curve, bool isCP1, TPointF m) { (void)curve, (void)isCP1, (void)m; }
  // The joined curve's control points with its handle at the joint mirrored from m; nullopt
  // when no curve is joined at the handle's end. Used by the live preview.
  virtual std::unique_ptr<TSK_Path> MirroredOpponentPreview(TSK_Path& curve, bool isCP1, TPointF m)
  {
    (void)curve, (void)isCP1, (void)m;
    return nullptr;
  }
  // Makes the opposite handle of the grabbed one its mirror image.
  virtual void MakeOpponentHandleSymmetric() {}
  virtual void ActivateLayerOfShapeUnderPointer() {}
  virtual void MirrorSymmetryTargets(TSK_Path& line) { (void)line; }
  // Makes palette entry `index` the current pen.
  virtual void SelectPalette(int index) { (void)index; }
  // Alt+wheel with the arc tool: the radius or ratio box one step down or up.
  virtual void StepArcToolBox(bool up) { (void)up; }
  // Pressing the text tool on a shape opens it in the text box; a deselected one closes it.
  virtual void OpenTextForEditing(TSK_Path& text) { (void)text; }
  virtual void EndTextEditing() {}
  virtual void ShowMandalaOf(const TSK_Path& member) { (void)member; }

  // ---- undo ----
  virtual void TakeUndoSnapshot() {}
  // Takes the snapshot owed by wheel rotation or scaling, if any.
  virtual void FlushPendingSnapshot() {}
  virtual void MarkModified() {}

  // ---- status texts ----
  virtual void UpdateCoordinateStatus(TPointF canvasPos) { (void)canvasPos; }
  virtual void UpdateSelectionActions() {}
  virtual void ShowShapeInfo(TSK_Path& shape) { (void)shape; }
  virtual void ShowLineAngleInfo() {}
  virtual void ShowRangeLabel(const std::string& text) { (void)text; }

  // ---- menus ----
  virtual void ShowBezierHandleMenu(TPointF canvasPos) { (void)canvasPos; }
  virtual void ShowSelectionMenu(const SelectionMenuRequest& request) { (void)request; }
  virtual bool CheckLintOf(TSK_Path& shape)
  {
    (void)shape;
    return false;
  }

  // ---- window housekeeping at a pointer move ----
  // Number boxes, buttons and the memo give up focus so that keys reach the canvas; the
  // side bar follows its pin.
  virtual void ReleaseEditFocus() {}
  // A text box for typing (the text tool's box or the project memo) has focus.
  virtual bool TypingFocus() const { return false; }
  virtual void CloseIME() {}
  virtual void UpdateHoveredLintWarning(float x, float y) { (void)x, (void)y; }
  virtual void RefreshLint() {}

  // ---- tool switching: the window's controls ----
  // The tool bar shows this tool's button pressed (a switch made by code).
  virtual void ShowPressedTool(ToolButton tool) { (void)tool; }
  // Shows an option page of the top tab control ("tabTop_Home", "tabTop_Line", ...).
  virtual void ShowTopTab(const std::string& name) { (void)name; }
  // Shows or hides the right tab control; page names one of its pages to show.
  virtual void ShowRightTab(bool visible, const std::string& page) { (void)visible, (void)page; }
  virtual bool IsMandalaSwitchOn() const { return false; }
  virtual void SetMandalaSwitch(bool on) { (void)on; }
  virtual void CenterViewOnMandala() {}
  // The tool switch leaves pending modes: tangent construction, export of catalogues, text
  // editing, the temporary shape of the marking tools, the stitch pattern overlay.
  // Also empties the stitching tool's reach-circle crossings.
  virtual void LeavePendingModes(bool leatherSimulatorPressed, bool textToolPressed)
  {
    (void)leatherSimulatorPressed, (void)textToolPressed;
  }
  virtual void UncheckNotchMode() {}

  // ---- neighbours of the canvas ----
  // Thread labels painted on the canvas: the link under the point, -1 for none.
  virtual int FindThreadLinkAt(float x, float y)
  {
    (void)x, (void)y;
    return -1;
  }
  virtual void ShowThreadSitesMenu(int link) { (void)link; }
  virtual void UpdateThreadLinkCursor(float x, float y) { (void)x, (void)y; }
  // Tangent panel scenes and the tangent circle mode.
  virtual void TangentSceneMouseDown(float x, float y) { (void)x, (void)y; }
  virtual void TangentSceneMouseMove(float x, float y) { (void)x, (void)y; }
  virtual bool IsTangentCircleMode() const { return false; }
  virtual void TangentToolMouseUp(ShiftState shift, float x, float y) { (void)shift, (void)x, (void)y; }
  // Mandala circle template box: drops focus; its pending change is applied when it had it.
  virtual void MandalaTemplateBoxLoseFocus() {}
  virtual bool MandalaTemplateBoxFocused() const { return false; }
  virtual void MandalaTemplateBoxChanged() {}

  // ---- backdrops (trace pictures), by index in the document's list ----
  virtual std::optional<int> GetSelectedBackdrop() const { return std::nullopt; }
  virtual std::optional<int> BackdropAtPoint(TPointF model) const
  {
    (void)model;
    return std::nullopt;
  }
  // Within 12 pixels of the selected backdrop's rotation handle.
  virtual bool HitBackdropHandle(float x, float y) const
  {
    (void)x, (void)y;
    return false;
  }
  virtual TPointF BackdropLeftTop(int backdrop) const
  {
    (void)backdrop;
    return {};
  }
  virtual void SetBackdropLeftTop(int backdrop, TPointF leftTop) { (void)backdrop, (void)leftTop; }
  virtual float BackdropAngle(int backdrop) const
  {
    (void)backdrop;
    return 0.0f;
  }
  virtual void SetBackdropRotationCenter(int backdrop, TPointF local) { (void)backdrop, (void)local; }
  virtual TPointF GetBackdropRotatedCorner(int backdrop) const
  {
    (void)backdrop;
    return {};
  }
  virtual TPointF GetBackdropRotationCentre(int backdrop) const
  {
    (void)backdrop;
    return {};
  }
  virtual void BackdropAddUndo(int backdrop) { (void)backdrop; }
  // The backdrop box shows (and selects) the backdrop; changed runs its change handler.
  virtual void ShowBackdropInBox(int backdrop, bool changed) { (void)backdrop, (void)changed; }
  virtual void BackdropBoxChanged() {}
  virtual void ResetBackdropFlags() {}
  // The tool switch to the backdrop tool marks the box's backdrop selected.
  virtual void SelectBackdropOfBox() {}
  virtual bool BackdropOpacityChecked() const { return false; } // chkOpacity
};

} // namespace skivora
