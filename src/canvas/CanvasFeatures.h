#pragma once
// The editor's features that the canvas input calls when they exist. Each is a small interface
// of its own; CanvasFeatures holds a pointer to each, null for a feature the editor does not
// have, and every call site checks it: a missing feature is visible in the code that would use
// it instead of hiding behind a default that does nothing.
#include "canvas/InputEvents.h"
#include "canvas/ToolClicks.h"
#include "platform/PointF.h"

#include <optional>

class TIntersections;
class TSK_Path;

namespace skivora {

// Dot, centre line, dimension and distance-mark tools. Each Add* but the dot returns whether it
// made or changed a shape.
class MarkingToolClicks {
public:
  virtual ~MarkingToolClicks() = default;
  virtual bool AddCenterLinePoint(TPointF p) = 0;
  virtual bool AddDimensionPoint(TPointF p) = 0;
  virtual void AddDotOrTemplate(TPointF p, bool select) = 0;
  virtual bool AddDistanceMarks(TPointF p) = 0;
};

// Trim tool with its notch mode (chkTrim_NotchMode).
class TrimToolClicks {
public:
  virtual ~TrimToolClicks() = default;
  virtual bool TrimAtPoint(TPointF p) = 0;
  virtual bool PickNotchPoint(TPointF p) = 0;
  virtual bool IsNotchModeChecked() const = 0;
  virtual void UncheckNotchMode() = 0;
};

// Alt click: splits the shape under the canvas point; true when one was split.
class SplitToolClicks {
public:
  virtual ~SplitToolClicks() = default;
  virtual bool SplitAtClick(float x, float y) = 0;
};

// Offset tool: a click beside the shapes commits the offset shown.
class OffsetToolClicks {
public:
  virtual ~OffsetToolClicks() = default;
  virtual void CommitOffset() = 0;
};

// Fillet tool: fillets or chamfers the selected corners.
class FilletToolClicks {
public:
  virtual ~FilletToolClicks() = default;
  virtual void FilletSelectedCorners() = 0;
};

// Text tool and the text box.
class TextEditing {
public:
  virtual ~TextEditing() = default;
  // A click of the text tool beside the shapes starts a new text shape at the model point.
  virtual void StartTextShape(TPointF p) = 0;
  // Selecting a text shape opens it in the text box; deselecting it closes the box.
  virtual void OpenTextForEditing(TSK_Path& text) = 0;
  virtual void EndTextEditing() = 0;
  // The text box has the keyboard focus: typed keys are the text's, not the tools'.
  virtual bool TextBoxFocused() const = 0;
  // Esc in the text box: it shows the edited shape's stored text again and gives up the focus.
  virtual void RestoreEditedText() = 0;
};

// Mandala (radial repeat) drawing: copies with the current pen, the mandala switch and the
// circle template box.
class MandalaDrawing {
public:
  virtual ~MandalaDrawing() = default;
  virtual void AddMandalaLine(TPointF a, TPointF b) = 0;
  virtual void AddMandalaLines(TPointF a, TPointF b) = 0;
  // pen: the shape whose pen the copies take; null: the current pen.
  virtual void AddMandalaBezier(TPointF st, TPointF cp1, TPointF cp2, TPointF ep, const TSK_Path* pen) = 0;
  virtual void AddMandalaEllipse(const TSK_Path& ellipse) = 0;
  virtual void AddMandalaArc(const TSK_Path& arc, bool withIntersections) = 0;
  virtual void UpdateMandalaCopies(TSK_Path& member, bool withIntersections) = 0;
  virtual void ShowMandalaOf(const TSK_Path& member) = 0;
  virtual bool IsMandalaSwitchOn() const = 0;
  virtual void SetMandalaSwitch(bool on) = 0;
  virtual void CenterViewOnMandala() = 0;
  // The circle template box drops focus; its pending change is applied when it had it.
  virtual void MandalaTemplateBoxLoseFocus() = 0;
  virtual bool MandalaTemplateBoxFocused() const = 0;
  virtual void MandalaTemplateBoxChanged() = 0;
};

// Backdrops (trace pictures), by index in the document's list.
class BackdropEditing {
public:
  virtual ~BackdropEditing() = default;
  virtual std::optional<int> GetSelectedBackdrop() const = 0;
  virtual std::optional<int> BackdropAtPoint(TPointF model) const = 0;
  // Within 12 pixels of the selected backdrop's rotation handle.
  virtual bool HitBackdropHandle(float x, float y) const = 0;
  virtual TPointF BackdropLeftTop(int backdrop) const = 0;
  virtual void SetBackdropLeftTop(int backdrop, TPointF leftTop) = 0;
  virtual float BackdropAngle(int backdrop) const = 0;
  virtual void SetBackdropRotationCenter(int backdrop, TPointF local) = 0;
  virtual TPointF GetBackdropRotatedCorner(int backdrop) const = 0;
  virtual TPointF GetBackdropRotationCentre(int backdrop) const = 0;
  virtual void BackdropAddUndo(int backdrop) = 0;
  // The backdrop box shows (and selects) the backdrop; changed runs its change handler.
  virtual void ShowBackdropInBox(int backdrop, bool changed) = 0;
  virtual void BackdropBoxChanged() = 0;
  virtual void ResetBackdropFlags() = 0;
  // The tool switch to the backdrop tool marks the box's backdrop selected.
  virtual void SelectBackdropOfBox() = 0;
  virtual bool BackdropOpacityChecked() const = 0; // chkOpacity
};

// Tangent panel scenes, the tangent circle mode and the tangent snap of a dragged circle.
class TangentConstruction {
public:
  virtual ~TangentConstruction() = default;
  virtual void TangentSceneMouseDown(float x, float y) = 0;
  virtual void TangentSceneMouseMove(float x, float y) = 0;
  virtual bool IsTangentCircleMode() const = 0;
  // The circle tool draws circles touching two shapes from now on (the panel's box ticked).
  virtual void StartTangentCircleMode() = 0;
  virtual void TangentToolMouseUp(ShiftState shift, float x, float y) = 0;
  // A shift that makes the lone circle touch nearby lines; nullopt when there is none.
  virtual std::optional<TPointF> SnapCircleTangent(TSK_Path& circle) = 0;
};

// The stitching tool's clicks and its own draggable shapes.
class StitchingToolClicks {
public:
  virtual ~StitchingToolClicks() = default;
  // Lays holes along the outline under the canvas point.
  virtual void AutoPrickAt(float x, float y) = 0;
  // Where the iron's reach meets the drawing while a row is under way (snapping offers these
  // points); null otherwise.
  virtual const TIntersections* ReachCrossings() const = 0;
};

// Thread labels painted on the canvas.
class ThreadLinks {
public:
  virtual ~ThreadLinks() = default;
  // The link under the canvas point, -1 for none.
  virtual int FindThreadLinkAt(float x, float y) = 0;
  virtual void ShowThreadSitesMenu(int link) = 0;
  virtual void UpdateThreadLinkCursor(float x, float y) = 0;
};

// Ctrl and Ctrl+Shift with the wheel: rotation and scaling of the selection.
class TransformCommands {
public:
  virtual ~TransformCommands() = default;
  virtual void RotateSelectedShapes(float degrees) = 0;
  virtual void ScaleSelectedShapes(float sx, float sy) = 0;
};

// Single edits the canvas triggers: deleting (middle click), the thickness step (Alt+wheel),
// the symmetric handle (double click on a handle), the layer of the shape under the pointer
// (double click beside the shapes) and line symmetry (a click on the mirror line).
class ShapeEditCommands {
public:
  virtual ~ShapeEditCommands() = default;
  virtual void DeleteSelectedShapes() = 0;
  virtual void StepSelectedThickness(int delta) = 0;
  virtual void MakeOpponentHandleSymmetric() = 0;
  virtual void ActivateLayerOfShapeUnderPointer() = 0;
  virtual void MirrorSymmetryTargets(TSK_Path& line) = 0;
};

// Drawing lint: the warnings under the pointer and the check behind the selection menu.
class DrawingLint {
public:
  virtual ~DrawingLint() = default;
  virtual bool CheckLintOf(TSK_Path& shape) = 0;
  virtual void UpdateHoveredLintWarning(float x, float y) = 0;
  virtual void RefreshLint() = 0;
  // The document is exactly the undo step with this serial.
  virtual void RefreshLintAtStep(uint64_t serial)
  {
    (void)serial;
    RefreshLint();
  }
};

// The features of one editor; null: the editor does not have it.
struct CanvasFeatures {
  DrawingToolClicks* drawing = nullptr; // line, rectangle, Bézier, ellipse, arc
  MarkingToolClicks* marking = nullptr;
  TrimToolClicks* trim = nullptr;
  SplitToolClicks* split = nullptr;
  OffsetToolClicks* offset = nullptr;
  FilletToolClicks* fillet = nullptr;
  TextEditing* text = nullptr;
  MandalaDrawing* mandala = nullptr;
  BackdropEditing* backdrops = nullptr;
  TangentConstruction* tangent = nullptr;
  StitchingToolClicks* stitching = nullptr;
  ThreadLinks* threadLinks = nullptr;
  TransformCommands* transform = nullptr;
  ShapeEditCommands* edits = nullptr;
  DrawingLint* lint = nullptr;
};

} // namespace skivora
