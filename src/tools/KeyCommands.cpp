/*
 * Turns key presses and releases into changes of the editor state. A key press is handled in two
 * stages: ruleContextOf reads the current modes, pressed tools and selection into plain flags,
 * then FormKeyDownRule picks one command from them and FormKeyDown runs it. Esc goes through a
 * second stage of the same kind, where PressEscape fills an EscapeContext and EscapeRule picks a
 * single action. The decision is complete before the chosen command changes anything. Commands
 * that the window must carry out or show come back as the return value.
 */
#include "tools/KeyCommands.h"

#include "canvas/CanvasInput.h"
#include "canvas/LinePalette.h"
#include "canvas/Selection.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ClipboardCommands.h"
#include "tools/DimensionLines.h"
#include "tools/Offsetting.h"
#include "tools/PaletteCommands.h"
#include "tools/PathConversion.h"
#include "tools/ShapeEdits.h"
#include "tools/TangentConstructions.h"
#include "tools/TransformCommands.h"
#include "tools/TrimCommands.h"

#include <algorithm>

namespace skivora {
namespace {

// Commands that take a key guarded against a second delivery within this time.
constexpr int64_t kRepeatGuardMs = 400;

// The flags are read anew for each key press and nothing is kept between presses. PathList is
// dereferenced without a test, so the caller must have made sure that a document exists, as
// FormKeyDown does.
KeyRuleContext ruleContextOf(const EditorState& s, const CanvasInput& input)
{
  const TShapeList& document = *s.document.PathList;
  KeyRuleContext rules;
  rules.stitchToolActive = input.inMode(CanvasInputMode::Stitch);
  rules.dimensionToolPressed = input.isPressed(ToolButton::sbDimensionLine);
  rules.mandalaMode = s.mandala.FIsMandalaMode;
  rules.rulerShown = s.paint.FShowRuler;
  rules.stitchPatternShown = s.settings.FOptions.ShowStitchPattern;
  rules.shapesSelected = std::any_of(document.begin(), document.end(), [](TSK_Path* p) { return p->FSelected; });
  rules.leatherSimulatorPressed = input.isPressed(ToolButton::sbLeatherSimulator);
  rules.reverseCursorKeys = s.settings.FOptions.ReverseCursorKeyGridAreaMove;
  // GetTwoSelectedLines hands the lines back through these pointers; only its yes or no is of use
  // to the rules.
  TSK_Path* first = nullptr;
  TSK_Path* second = nullptr;
  rules.twoCornerLinesSelected = GetTwoSelectedLines(document, first, second);
  rules.singleLineEllipseArcSelected = GetSingleSelectedLineEllipseArc(document) != nullptr;
  return rules;
}

} // namespace

// The situation is recorded in full before the first change, since the actions below clear some of
// the same fields. One press carries out one action, so several pending things may take several
// presses. A document must exist.
void PressEscape(const EditContext& ctx, CanvasInput& input)
{
  EditorState& s = ctx.state;
  const TShapeList& document = *s.document.PathList;
  EscapeContext esc;
  esc.tangentScene2 = s.editing.FGeomTangentScene2 != nullptr;
  esc.tangentScene3 = s.editing.FGeomTangentScene3 != nullptr;
  esc.nextHoleMode = s.stitch.FSelectNextStitchingHoleMode;
  esc.edgeDragging = s.input.FIsEdgeDragging;
  // The text feature may be absent; the flag is then false and the pointer is not followed.
  TextEditing* text = input.features().text;
  esc.textBoxFocused = text && text->TextBoxFocused();
  esc.shapeMoving = s.input.FIsShapeDragging;
  esc.inLineSymmetryMode = s.editing.FInLineSymmetryMode;
  esc.selectToolPressed = input.isPressed(ToolButton::sbSelect);
  esc.clickedPointsPending = !s.input.Clicked_Points.empty();
  esc.shapeSelected = std::any_of(document.begin(), document.end(), [](TSK_Path* p) { return p->FSelected; });
  esc.lastToolRemembered = input.input().FLastUsedTool.has_value();
  esc.stitchRunInProgress = s.stitch.FStitchingCount > 0;
  const EscapeAction action = EscapeRule(esc);
  // Comes on top of the action chosen, not instead of it: the ruler, snap points, range selection
  // and layer move mode are dropped first, then the switch runs as usual.
  if (EscapeClearsViewState(action)) {
    s.paint.FShowRuler = false;
    s.snap.FSnapPoints.clear();
    s.input.FIsRangeSelecting = false;
    s.layers.FIsLayerMoveMode = false;
  }
  switch (action) {
  case EscapeAction::CloseTangentScene2:
  case EscapeAction::CloseTangentScene3:
    CloseTangentPanel(ctx);
    break;
  case EscapeAction::LeaveNextHoleMode:
    s.stitch.FSelectNextStitchingHoleMode = false;
    break;
  case EscapeAction::CancelEdgeDrag:
    input.CancelEdgeDragging();
    s.input.Clicked_Points.clear();
    ctx.DeselectAll();
    break;
  case EscapeAction::RestoreEditedText:
    text->RestoreEditedText();
    break;
  case EscapeAction::LeaveSymmetryMode:
    s.editing.FInLineSymmetryMode = false;
    for (TSK_Path* shape : document) {
      // The symmetry targets become the new selection, and a selected shape that is no target
      // loses its selection. The target flag has to be read before the next line clears it, or
      // nothing would stay selected.
      shape->SetSelected(shape->FIsSymmetryTarget);
      shape->SetSymmetryTarget(false);
    }
    // A text being edited that is no longer selected is no longer edited.
    if (s.text.FEditingText && !s.text.FEditingText->FSelected) {
      s.text.FEditingText = nullptr;
      ctx.services.LeaveTextEditing();
    }
    ctx.services.UpdateSelectionActions();
    break;
  case EscapeAction::ClearPendingState:
    // The same steps as for a cancelled edge drag, with the stitch run ended as well.
    input.CancelEdgeDragging();
    s.input.Clicked_Points.clear();
    ctx.DeselectAll();
    s.stitch.FStitchingCount = 0;
    break;
  case EscapeAction::ReturnToLastTool:
    // The optional must hold a tool here; lastToolRemembered is how the rule learns whether it
    // does.
    input.pressTool(*input.input().FLastUsedTool);
    input.sbToolsClick(ToolButton::sbSelect);
    break;
  case EscapeAction::ClearClickedPoints:
    s.input.Clicked_Points.clear();
    break;
  case EscapeAction::DeselectAll:
    ctx.DeselectAll();
    break;
  case EscapeAction::EndStitchRun:
    s.stitch.FStitchingCount = 0;
    break;
  case EscapeAction::BackToSelectTool:
    input.pressTool(ToolButton::sbSelect);
    input.sbToolsClick(ToolButton::sbSelect);
    break;
  // An action without a case changes nothing further, but the canvas is still repainted below.
  default:
    break;
  }
  ctx.services.RefreshCanvas();
}

// Passes no tool to sbToolsClick, whereas the Esc actions pass sbSelect. That difference keeps Esc
// from having a tool to return to after a switch by key.
void SelectToolByKey(CanvasInput& input, ToolButton tool)
{
  input.pressTool(tool);
  input.sbToolsClick(std::nullopt);
}

void PanView(const EditContext& ctx, TPointF deltaPx)
{
  ctx.state.view.FOffset += deltaPx;
  // The remembered pointer moves along with the view, so its distance from the offset stays the
  // same. With offset x 10 and pointer x 50, a pan by 5 gives 15 and 55, still 40 apart. Without
  // this, the pointer would stand for another place in the drawing until the mouse moved again.
  ctx.state.input.FLastMousePos += deltaPx;
  ctx.services.RefreshCanvas();
}

// Only the sign of the step counts: 3 adds one just as 1 does, and 0 merely repaints. At 5 a step
// up leaves the value alone, as does a step down at 1.
void StepStitchThickness(const EditContext& ctx, int step)
{
  float& thickness = ctx.state.settings.FOptions.StitchThickness;
  if (step > 0 && thickness < 5) thickness += 1;
  if (step < 0 && thickness > 1) thickness -= 1;
  ctx.services.RefreshCanvas();
}

void TogglePathDirection(const EditContext& ctx)
{
  ctx.state.paint.FShowPathDirec = !ctx.state.paint.FShowPathDirec;
  ctx.services.RefreshCanvas();
}

void ToggleIntersections(const EditContext& ctx)
{
  ctx.state.paint.FShow_intersections = !ctx.state.paint.FShow_intersections;
  // The drawing check's warnings show with the intersections.
  ctx.services.RefreshLint();
  ctx.services.RefreshCanvas();
}

void CycleStitchParity(const EditContext& ctx)
{
  bool& even = ctx.state.stitch.FShowEvenStitches;
  bool& odd = ctx.state.stitch.FShowOddStitches;
  // Both tests must be taken before the writes below, because even and odd are references to the
  // state itself. From both shown, even becomes false and odd true; from odd only, even becomes
  // true and odd false; from even only or none, both become true.
  const bool both = even && odd;
  const bool oddOnly = odd && !even;
  even = !both;
  odd = both || !oddOnly;
  ctx.services.RefreshCanvas();
}

void ToggleGrid(const EditContext& ctx)
{
  ctx.state.paint.FShowGrid = !ctx.state.paint.FShowGrid;
  ctx.services.RefreshCanvas();
}

// Sets the start and marks it as fixed, but does not show the ruler; ShowHideScale does that. The
// pointer is kept in screen coordinates and so is converted first, while the sticky point is used
// as it stands.
void FixRulerStart(const EditContext& ctx, const CanvasInput& input)
{
  EditorState& s = ctx.state;
  s.paint.FRulerFixed = true;
  s.paint.FRulerRealSt = s.snap.FStickyExists ? s.snap.FStickyPoint : input.ScreenToWorldSnapped(s.input.FLastMousePos);
  ctx.services.RefreshCanvas();
}

void ShowHideScale(const EditContext& ctx, const CanvasInput& input)
{
  EditorState& s = ctx.state;
  s.paint.FShowRuler = !s.paint.FShowRuler;
  if (s.paint.FShowRuler) {
    // Each showing takes a new start point. FixRulerStart repaints by itself, hence the early
    // return.
    FixRulerStart(ctx, input);
    return;
  }
  ctx.services.RefreshCanvas();
}

// The undo step is opened once around the loop and marked as changed only at a curve whose support
// was showing, so pressing the key with none shown leaves no step behind.
void HideBezierOffsetSupport(const EditContext& ctx)
{
  UndoStep step(ctx);
  for (TSK_Path* shape : ctx.document())
    if (isKind(*shape, TShapeKind::Bezier) && shape->FShowBezierOffsetSupport) {
      shape->FShowBezierOffsetSupport = false;
      step.changed();
    }
  ctx.services.RefreshCanvas();
}

void LeaveMandalaMode(const EditContext& ctx, CanvasInput& input)
{
  ctx.state.mandala.FIsMandalaMode = false;
  // The switch's own handler ends the rest of the mode: the tools without mandala copies come
  // back and the select tool is pressed.
  if (MandalaDrawing* mandala = input.features().mandala) mandala->SetMandalaSwitch(!mandala->IsMandalaSwitchOn());
  // Cleared after the switch's handler has run, so it ends up false whatever the handler did.
  // Without the mandala feature, only the two flags are reset.
  ctx.state.mandala.FIsMandalaCenterChangeMode = false;
  ctx.services.RefreshCanvas();
}

// Both variants are guarded under the same name, so a conversion that keeps the pieces also counts
// as a repeat of one that does not when it follows within the guard time.
void ConvertToPathOnce(const EditContext& ctx, bool keepPieces)
{
  if (IsRepeatedWithin(ctx.state, "F9", kRepeatGuardMs)) return;
  ConvertSelectionToPath(ctx, keepPieces);
}

// The owed snapshot is taken at the release of any key, not just Shift. When Shift goes up, the
// whole remembered state is reset, Ctrl and Alt included.
void FormKeyUp(const EditContext& ctx, CanvasInput& input, bool shiftReleased)
{
  if (!ctx.state.document.PathList) return;
  FlushPendingSnapshot(ctx);
  ShiftState& last = input.input().FLastShiftState;
  if (last.shift && shiftReleased) {
    last = ShiftState{};
    ctx.services.RefreshCanvas();
  }
}

// A result of None means that the command has already run here or that there was nothing to do;
// any other result is for the caller to act on. Cases that break end in None, so a case the caller
// must hear about has to return d.command itself. Without a document, no key does anything.
KeyCommand FormKeyDown(const EditContext& ctx, CanvasInput& input, LinePalette& palette, const KeyPress& key)
{
  EditorState& s = ctx.state;
  if (!s.document.PathList) return KeyCommand::None;
  const KeyDecision d = FormKeyDownRule(key, ruleContextOf(s, input));
  // A reference into the input's own record: RememberShift fills it, and the conversions and
  // FormKeyUp reset it.
  ShiftState& lastShift = input.input().FLastShiftState;

  switch (d.command) {
  case KeyCommand::Escape:
    PressEscape(ctx, input);
    break;
  case KeyCommand::SelectPaletteByKey:
    SelectPaletteByKey(ctx, input, palette, d.ch, key.ctrl);
    break;
  case KeyCommand::RememberShift:
    lastShift.shift = key.shift;
    lastShift.ctrl = key.ctrl;
    lastShift.alt = key.alt;
    ctx.services.RefreshCanvas();
    break;
  case KeyCommand::Repaint:
    ctx.services.RefreshCanvas();
    break;
  case KeyCommand::Pan:
    PanView(ctx, d.delta);
    break;
  case KeyCommand::Nudge: {
    // Tens of thousands of selected shapes take a moment to move.
    const BusyCursor busy(ctx.services);
    input.NudgeSelection(d.delta.x, d.delta.y);
    break;
  }
  case KeyCommand::SeparateTemplateIntoShapes:
    SeparateTemplatesOnKey(ctx);
    break;
  case KeyCommand::StepOpacityUp:
  case KeyCommand::StepOpacityDown:
    StepSelectedOpacity(ctx, d.command == KeyCommand::StepOpacityUp);
    break;
  case KeyCommand::ShowHideDimensionLines:
    ShowHideDimensionLines(ctx);
    break;
  case KeyCommand::ShowHideStitchingSimulator:
  case KeyCommand::ShowHidePrintAreas: {
    // Guarded like their actions, so that a key that also reaches an action acts once.
    static const char* const names[] = {"F5", "F6", "F7", "F8"};
    // The index is the distance from ShowHideDimensionLines in the enum, so the command right
    // after it gets 1 and thus "F6". The commands must stay together and in this order in
    // KeyCommand; moving one would pick the wrong name or read past the array.
    const int index = int(d.command) - int(KeyCommand::ShowHideDimensionLines);
    if (!IsRepeatedWithin(s, names[index], kRepeatGuardMs)) ctx.services.RefreshCanvas();
    break;
  }
  case KeyCommand::ConvertToPath:
    // The held modifiers are forgotten even when the guard then drops the conversion as a repeat.
    lastShift = ShiftState{};
    ConvertToPathOnce(ctx, false);
    break;
  case KeyCommand::ConvertACopyToPath:
    lastShift = ShiftState{};
    ConvertToPathOnce(ctx, true);
    break;
  case KeyCommand::SelectTool:
    // A name that matches no tool button yields no value, and the key is ignored.
    if (const auto tool = toolButtonFromName(d.tool)) SelectToolByKey(input, *tool);
    break;
  case KeyCommand::StartMandalaTool:
    SelectToolByKey(input, ToolButton::sbMandala);
    // Set after the tool has been pressed, so the tool starts with the centre change off whatever
    // pressing it did.
    s.mandala.FIsMandalaCenterChangeMode = false;
    break;
  case KeyCommand::LeaveMandalaMode:
    LeaveMandalaMode(ctx, input);
    break;
  case KeyCommand::CycleStitchParity:
    CycleStitchParity(ctx);
    return d.command; // the window's check boxes show the new pair
  case KeyCommand::StitchThicker:
    StepStitchThickness(ctx, 1);
    break;
  case KeyCommand::StitchThinner:
    StepStitchThickness(ctx, -1);
    break;
  case KeyCommand::TogglePathDirection:
    TogglePathDirection(ctx);
    break;
  case KeyCommand::ToggleIntersections:
    ToggleIntersections(ctx);
    break;
  case KeyCommand::ShowHideGrid:
    ToggleGrid(ctx);
    break;
  case KeyCommand::FixRulerStart:
    FixRulerStart(ctx, input);
    break;
  case KeyCommand::ShowHideScale:
    ShowHideScale(ctx, input);
    break;
  case KeyCommand::HideBezierOffsetSupport:
    HideBezierOffsetSupport(ctx);
    break;
  case KeyCommand::ToggleBezierOffsetSupport:
    ToggleBezierOffsetSupport(ctx);
    break;
  case KeyCommand::ExtendOrTrimLines:
    ExtendOrTrimSelectedLines(ctx);
    break;
  case KeyCommand::DeleteSelectedShapes:
    DeleteSelectedShapes(ctx);
    break;
  case KeyCommand::RotateSelection:
    RotateSelectedShapes(ctx, true, d.angle);
    break;
  case KeyCommand::ScaleSelection:
    // One factor serves both directions, so the proportions are kept.
    ScaleSelectedShapes(ctx, true, d.factor, d.factor);
    break;
  case KeyCommand::ClearDrawing:
  case KeyCommand::ToggleDimSingleLine:
  case KeyCommand::ToggleDimArrowOnly:
  case KeyCommand::ToggleDimTextReverse:
  case KeyCommand::ToggleDimTextInside:
  case KeyCommand::EditLineAngle:
  case KeyCommand::EditShapeSize:
  case KeyCommand::ShowHideTracings:
  case KeyCommand::OpenRepository:
  case KeyCommand::PressLeatherSimulator:
    // Nothing has been changed for these; the caller does the whole work.
    return d.command;
  default:
    // The remaining commands belong to editing parts the editor does not have yet.
    break;
  }
  return KeyCommand::None;
}

} // namespace skivora
