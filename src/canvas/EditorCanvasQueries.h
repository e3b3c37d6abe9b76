#pragma once
// The canvas queries over the editor's state. The window keeps the intersection lists, the
// palette and the tool state beside the EditorState and hands them in here.
#include "canvas/CanvasQueryContext.h"
#include "canvas/Snapping.h"

class TIntersections;

namespace skivora {

class EditorState;
class PaintErrorLog;

// The document, the view (FScale, FOffset) and the active layer of the editor; the snap search
// is left empty (set it to SnapNear with the settings below for snapped conversions).
CanvasQueryContext queryContextOf(EditorState& state, TIntersections& intersections, const LinePalette& palette);

// What the tool state adds to the editor's fields for a snap search.
struct SnapToolState {
  bool selectToolActive = false;     // sbSelect is down
  bool bezierHandleDragging = false; // FBezierEditInfo.IsBezierEditing
  const TIntersections* FStitchIntersections = nullptr;
  PaintErrorLog* paintErrorLog = nullptr;
};

// The snap settings of the editor's grid, drag, mandala and extra-point fields: in mandala mode
// the points of the circle template, and while the next click places the mandala centre the grid
// nodes. The result refers to state.snap.FSnapPoints and state.stitch.FStitchIsecOverflowLogged.
SnapSettings snapSettingsOf(EditorState& state, const SnapToolState& tools);

} // namespace skivora
