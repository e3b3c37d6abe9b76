#pragma once
// The commands behind the window's key handler, as plain functions over the editor: the window,
// the tests and the automation interface run the same code. FormKeyDown asks the key rules
// (KeyboardRules.h) what a key means and runs the command; each command also stands alone.
// The canvas input is the record of the active tool and of the drags a key may end.
#include "canvas/KeyboardRules.h"
#include "canvas/ToolButtons.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

namespace skivora {

class CanvasInput;
class LinePalette;

// Runs the command of a key press. A command of a part above the tools (clearing the drawing is
// a document command, the dimension options and the tracing switch are the window's check boxes)
// is returned for the caller to run, and so is a command whose new state the window's controls
// show (the stitch parity); None otherwise. Keys of commands the editor does not have yet do
// nothing.
KeyCommand FormKeyDown(const EditContext& ctx, CanvasInput& input, LinePalette& palette, const KeyPress& key);
// A key release: the snapshot owed by wheel turns is taken; Shift let go forgets the held Shift.
void FormKeyUp(const EditContext& ctx, CanvasInput& input, bool shiftReleased);

// Esc: drops what is pending by the situation (an end drag, picked points, the symmetry mode,
// the selection, a stitch run) or leaves the tool.
void PressEscape(const EditContext& ctx, CanvasInput& input);
// Presses a tool as its letter does (a switch by key: Esc has no tool to come back to).
void SelectToolByKey(CanvasInput& input, ToolButton tool);
// Moves the view by canvas pixels (cursor keys without a selection).
void PanView(const EditContext& ctx, TPointF deltaPx);
// The stitch thickness one step up or down within 1 to 5.
void StepStitchThickness(const EditContext& ctx, int step);
void TogglePathDirection(const EditContext& ctx);
// I: the intersections are shown or hidden, and the drawing check follows.
void ToggleIntersections(const EditContext& ctx);
// =: the simulated stitches shown step from both to the odd ones only, then to the even ones
// only, then to both again (from none, to both).
void CycleStitchParity(const EditContext& ctx);
void ToggleGrid(const EditContext& ctx);
// The measuring ruler starts at the sticky point, else at the snapped pointer.
void FixRulerStart(const EditContext& ctx, const CanvasInput& input);
// S: shows the measuring ruler from the sticky point (else the snapped pointer), or hides it.
void ShowHideScale(const EditContext& ctx, const CanvasInput& input);
// Every Bézier curve's offset support lines are hidden, as one undo step when any were shown.
void HideBezierOffsetSupport(const EditContext& ctx);
// Q in mandala mode: the mode ends and the mandala switch is toggled, which ends it on screen.
void LeaveMandalaMode(const EditContext& ctx, CanvasInput& input);
// "Convert to a template object" once per press of its key (the key and the action's shortcut
// may both deliver one press).
void ConvertToPathOnce(const EditContext& ctx, bool keepPieces);

} // namespace skivora
