#pragma once
// The canvas input state machine: it tells a pan, a rubber band, a move of the selection, a drag
// of shape ends, a drag of a Bézier handle, a backdrop move and a click apart; keeps the sticky
// snap point under the pointer; zooms, pans, rotates and scales with the wheel and gestures;
// dispatches clicks to the active tool or to click selection; and switches tools.
//
// It is fed plain events (InputEvents.h) by whatever toolkit shows the canvas and works on the
// editor state; everything outside its own job goes through the document and window hosts
// (CanvasInputHost.h) and the editor's features (CanvasFeatures.h), which are checked for
// presence where they are used. Canvas positions are pixels, model positions millimetres.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasInputHost.h"
#include "canvas/CanvasScene.h"
#include "canvas/ClickRadius.h"
#include "canvas/DragInfos.h"
#include "canvas/InputEvents.h"
#include "canvas/ShapeDragging.h"
#include "canvas/StatusTexts.h"
#include "canvas/ToolButtons.h"
#include "canvas/ViewTransform.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <cstdint>
#include <optional>
#include <vector>

class TSK_Path;

namespace skivora {

class EditorState;

inline constexpr uint32_t kImeReassertMs = 200; // the input method is switched off this seldom
// Snap-target rings are shown while a target lies closer than this to the pointer (pixels).
inline constexpr float kSnapRingReachPx = 150.0f;
// A lone snap target this close to the pointer (pixels) becomes the sticky point.
inline constexpr float kSnapRingGrabPx = 2.0f;
// One wheel notch of 120 zooms by 2^(120/500), about 1.18.
inline constexpr float kWheelZoomDivisor = 500.0f;

// What a click means beyond the active tool's own action: the tools that put the input in a
// mode of its own. At most one mode holds at a time.
enum class CanvasInputMode {
  None,
  Mentori,    // the fillet tool: clicks pick corners (FIsMentoriMode)
  Offset,     // the offset tool (FIsOffsetMode)
  Notch,      // the trim tool picks notch points (FIsNotchMode)
  Stitch,     // the stitching tool (FIsStitchTool)
  CenterLine, // the centre-line tool (FIsCenterLineMode)
};

// The input state that the editor state does not hold.
struct CanvasInputState {
  CanvasInputMode mode = CanvasInputMode::None;
  ShiftState FLastShiftState; // of the last mouse or key event
  std::vector<TEdgeDraggingInfo> FDraggingEdges;
  TBezierEditingInfo FBezierEditInfo;
  std::optional<int> FDraggingBackdrop; // backdrop being moved
  std::optional<int> FDraggingPivot;    // backdrop whose rotation centre is moved
  ToolButton pressedTool = ToolButton::sbLine;
  std::optional<ToolButton> FLastUsedTool; // the tool chosen last by its button, for Esc
  // A shape move removed the intersections of the selected shapes; they are owed back.
  bool dragRemovedIntersections = false;
  // The first move after a left press decided what the press drags; later moves of the same
  // press start nothing, so a drag begun beside the selection never picks it up on the way.
  bool dragStartDecided = false;
};

// Live positions of a Bézier curve's handles while one is dragged, canvas pixels.
struct BezierHandlePreview {
  TPointF cp1Px;
  TPointF cp2Px;
  // The joined curve with its mirrored handle (Shift+Ctrl); null when there is none.
  std::unique_ptr<TSK_Path> mirrored;
};

// Listens to the document: grabbed ends and handles of shapes that leave it are let go, and a
// move of the selection ends when a selected shape leaves.
class CanvasInput : private ShapeListListener {
public:
  // The hosts outlive the input; features not given are absent until setFeatures.
  CanvasInput(EditorState& state, CanvasDocumentHost& document, CanvasWindowHost& window,
              const CanvasFeatures& features = {});
  CanvasInput(const CanvasInput&) = delete;
  CanvasInput& operator=(const CanvasInput&) = delete;

  CanvasInputState& input() { return m_input; }
  const CanvasInputState& input() const { return m_input; }
  const CanvasFeatures& features() const { return m_features; }
  void setFeatures(const CanvasFeatures& features) { m_features = features; }

  // ---- events ----
  void MouseDown(const MouseEvent& e);
  void MouseMove(const MouseEvent& e);
  void MouseUp(const MouseEvent& e);
  // Comes after the press of the second click; the release that follows does nothing.
  void DblClick();
  void MouseWheel(const WheelEvent& e);
  // True for the zoom and pan gestures.
  bool Gesture(const GestureEvent& e);

  // ---- view ----
  ViewTransform view() const;
  // Canvas point to model point, rounded to 0.001 mm.
  TPointF ScreenToWorld(TPointF canvasPoint) const;
  // The same snapped to the drawing within 5 pixels, unless Ctrl was held at the last event.
  TPointF ScreenToWorldSnapped(TPointF canvasPoint) const;
  // The model point the snap-target rings are centred on: the dragged end, the snapped pointer
  // while a tool picks points or the ruler is shown, else the rotation centre; nullopt while
  // no rings are shown.
  std::optional<TPointF> SnapRingCentre() const;

  // ---- tool switching ----
  ToolButton pressedTool() const { return m_input.pressedTool; }
  bool isPressed(ToolButton tool) const { return m_input.pressedTool == tool; }
  CanvasInputMode mode() const { return m_input.mode; }
  bool inMode(CanvasInputMode mode) const { return m_input.mode == mode; }
  // Presses the tool's button (the caller then runs sbToolsClick).
  void pressTool(ToolButton tool);
  // After every change of tool. sender: the button clicked; none from keys and code.
  void sbToolsClick(std::optional<ToolButton> sender);
  // With fillet: the fillet tool's page; without: back from the fillet tool to the select tool.
  void SelectToolTab(bool fillet);
  // The trimming tool's notch mode (chkTrim_NotchMode) switched on or off; the points picked so
  // far are dropped.
  void setNotchMode(bool on);

  // What a click of the offset tool at the canvas point would hit, by the click's own rules.
  OffsetClickTarget offsetClickTarget(TPointF canvasPos);

  // ---- dragging ----
  TBezierEditingInfo FindBezierHandleAt(float x, float y) const;
  // Fills the list with the grabbable ends near the canvas point; in shape mode also the
  // centre or corner of a selected ellipse, which starts a move of the selection.
  bool CollectDraggableEnds(std::vector<TEdgeDraggingInfo>& list, bool shapeMode, float x, float y);
  // One step of a shape move to the canvas point.
  void DragSelectedShapes(ShiftState shift, float x, float y);
  // The geometry of a shape at the current pointer while its ends are dragged.
  DraggedEnds GetDraggedGeometry(const TSK_Path& shape) const;
  // Applies the end drag to the shapes, ends the drag and takes its undo step.
  void FinishEdgeDragging();
  BezierHandlePreview DrawBezierEditPreview(TSK_Path& shape) const;
  // What the renderers draw for a shape under an end drag or a handle drag; nullopt when the
  // shape is drawn as stored.
  std::optional<DragGeometry> LiveGeometryOf(const TSK_Path& shape) const;
  void DragBackdrop(TPointF modelOffset);
  // Moves the selection by a key step (millimetres).
  void NudgeSelection(float dx, float dy);
  void MoveSelectionToLayer(int32_t layerId);
  // Number of selected shapes and their bounds.
  void UpdateSelectionBounds();
  // Esc during an end drag: the handles are dropped and the shapes stay.
  void CancelEdgeDragging();
  // A release less than one pixel from the press is a click.
  static bool IsAtPressPoint(TPointF firstMousePos, float x, float y);

private:
  EditorState& m_state;
  CanvasDocumentHost& m_doc;
  CanvasWindowHost& m_window;
  CanvasFeatures m_features;
  CanvasInputState m_input;

  // Mandala mode draws through the mandala feature; without it the tools draw single shapes.
  bool mandalaMode() const;
  bool ctrlHeld() const { return m_input.FLastShiftState.ctrl; }
  // At the first move after a left press: an end drag or a shape move from the press point.
  void startDragFromPress();
  void endShapeMove();
  // The selected shapes in document order.
  std::vector<TSK_Path*> selectedShapes() const;
  void restoreIntersectionsAfterMove();
  void dispatchRelease(const MouseEvent& e, bool wasMouseDown);
  // Returns false when the release ends without the common tail.
  bool clickTool(const MouseEvent& e, TPointF p);
  void clickSelection(const MouseEvent& e, TPointF p);
  // The shapes a selecting click at the canvas point takes, nearest first.
  std::vector<TSK_Path*> clickHits(TPointF canvasPos, const ShiftState& shift);
  void openContextMenu(const MouseEvent& e);
  void releaseTail();
  // A pointer move repaints the canvas even when nothing else changed: a preview follows it.
  bool moveNeedsFullRepaint() const;
  // The shapes are drawn from the pointer in a way no single shape's drawing holds (a handle
  // drag in progress).
  bool shapesFollowPointer() const;
  // The shapes a step of a shape drag moved, when nothing else below the overlays changed with
  // them; none when the step must repaint everything.
  std::vector<TSK_Path*> shapesMovedAlone() const;
  std::vector<TSK_Path*> shapesWithDraggedEnds() const;
  // The shapes, or none where a step of theirs draws more than themselves anew.
  std::vector<TSK_Path*> paintedAlone(std::vector<TSK_Path*> shapes) const;
  // The repaint that ends a move of these shapes (none: everything is repainted).
  void refreshAfterMove(const std::vector<TSK_Path*>& moved);
  // A lone snap target (of a template or text) right under the pointer hands its snapped
  // position to the sticky point, and the pointer is taken there, so that the next conversion
  // of the pointer lands on it. True when it did.
  bool promoteSnapTarget();
  // Seeks the snap point under the canvas point for the sticky point; true when it changed.
  bool updateStickyPoint(TPointF canvasPoint);
  void shapesLeaving(const ShapeRemoval& removal) override;
};

} // namespace skivora
