/*
 * Maps one key press to one command value, and one press of Esc to one action, and leaves carrying
 * them out to the caller. Both decisions depend on nothing but their arguments: tests run from top
 * to bottom and the first match returns, so moving a test changes which keys reach those below it.
 * Letters are looked up late, by typed character. The rest works on one static table of action
 * shortcuts, from which the stored number, the readable text and the lookup by action name are
 * derived. The repeat guard is the one part that changes state, in a map of last run times that
 * the caller owns.
 */
#include "canvas/KeyboardRules.h"

#include "document/EditorState.h"
#include "document/InputState.h"

#include <cctype>

namespace skivora {
namespace {

// Arrow keys pan the view by this many pixels.
constexpr float kPanStep = 50.0f;
// Ctrl+arrow nudges the selection by these steps (mm): plain, with Alt, with Shift.
constexpr float kNudgeStep = 1.0f;
constexpr float kNudgeStepAlt = 0.01f;
constexpr float kNudgeStepShift = 0.1f;

// The other fields keep their defaults (no tool, zero delta, factor 1, angle 0), so a rule sets
// just those its command reads.
KeyDecision decide(KeyCommand command)
{
  KeyDecision d;
  d.command = command;
  return d;
}

KeyDecision tool(const char* name)
{
  KeyDecision d = decide(KeyCommand::SelectTool);
  d.tool = name;
  return d;
}

bool isArrow(KeyCode key)
{
  return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up || key == KeyCode::Down;
}

// A unit step with y growing downwards: Down is {0, 1}. Up is the default case, so a key that is
// no arrow would also come out as up; call isArrow first.
TPointF arrowDirection(KeyCode key)
{
  switch (key) {
  case KeyCode::Right:
    return {1, 0};
  case KeyCode::Left:
    return {-1, 0};
  case KeyCode::Down:
    return {0, 1};
  default:
    return {0, -1};
  }
}

// The letter rules, tried in table order; c is the typed character.
KeyDecision letterRule(char32_t c, const KeyRuleContext& ctx)
{
  switch (c) {
  case 'V':
  case 'v':
    return tool("sbArc");
  case 'L':
  case 'l':
    return tool("sbLine");
  case 'D':
  case 'd':
    return tool("sbDot");
  case 'E':
  case 'e':
    return tool("sbCircle");
  case 'B':
  case 'b':
    return tool("sbBezier");
  case 'R':
  case 'r':
    return ctx.dimensionToolPressed ? decide(KeyCommand::ToggleDimTextReverse) : tool("sbRect");
  case 'T':
  case 't':
    return tool("sbText");
  case 'Q':
  case 'q':
    return decide(ctx.mandalaMode ? KeyCommand::LeaveMandalaMode : KeyCommand::StartMandalaTool);
  case 'P':
  case 'p':
    return tool("sbStitch");
  case 'X':
  case 'x':
    return tool("sbMentori");
  case 'O':
  case 'o':
    return tool("sbOffset");
  case 'C':
  case 'c':
    return tool("sbCenterLine");
  case 'M':
  case 'm':
    return tool("sbDistMarkLine");
  case 'W':
  case 'w':
    return ctx.dimensionToolPressed ? decide(KeyCommand::ToggleDimArrowOnly) : tool("sbBackdrop");
  case 'U':
  case 'u':
    return decide(KeyCommand::PressLeatherSimulator);
  case 'A':
  case 'a':
    return tool("sbSelect");
  case 'Y':
  case 'y':
    return decide(KeyCommand::OpenRepository);
  case '*':
    return decide(KeyCommand::ClearDrawing);
  case 'I':
  case 'i':
    return decide(ctx.dimensionToolPressed ? KeyCommand::ToggleDimTextInside : KeyCommand::ToggleIntersections);
  case 'G':
  case 'g':
    return decide(KeyCommand::ShowHideGrid);
  case 'H':
  case 'h':
    return decide(KeyCommand::ShowHideTracings);
  case 'F':
  case 'f':
    return ctx.rulerShown ? decide(KeyCommand::FixRulerStart) : decide(KeyCommand::Repaint);
  // The one letter whose cases differ: a capital J hides, a small j toggles. Caps Lock therefore
  // changes the command.
  case 'J':
    return decide(KeyCommand::HideBezierOffsetSupport);
  case 'j':
    return decide(KeyCommand::ToggleBezierOffsetSupport);
  case 'S':
  case 's':
    return decide(ctx.dimensionToolPressed ? KeyCommand::ToggleDimSingleLine : KeyCommand::ShowHideScale);
  case 'Z':
  case 'z':
    return decide(KeyCommand::ExtendOrTrimLines);
  default:
    // An empty decision has the command None, which tells FormKeyDownRule that no letter matched
    // and that it may go on to the Enter rules.
    return {};
  }
}

} // namespace

// Goes from keys that act in nearly every situation to those that depend on the context. A press
// that no rule takes comes back as None.
KeyDecision FormKeyDownRule(const KeyPress& key, const KeyRuleContext& ctx)
{
  if (key.key == KeyCode::Escape) return decide(KeyCommand::Escape);
  // Digits go by the typed character whatever modifiers are held, and ahead of the stitch tool's
  // Shift rule. The digit travels in ch, because the command alone does not say which palette
  // entry is meant.
  if (key.ch >= '0' && key.ch <= '9') {
    KeyDecision d = decide(KeyCommand::SelectPaletteByKey);
    d.ch = key.ch;
    return d;
  }
  if (key.key == KeyCode::Delete || key.key == KeyCode::Backspace) return decide(KeyCommand::DeleteSelectedShapes);
  // The Shift key itself has to be caught before the next test. With the stitch tool active, a
  // press that already reports shift as held would otherwise only repaint, and the shift state
  // would not be remembered.
  if (key.key == KeyCode::Shift) return decide(KeyCommand::RememberShift);
  // With the stitch tool active, holding Shift swallows every key below this line: arrows,
  // function keys, capital letters and shifted signs such as '!' lead to a repaint and nothing
  // else.
  if (key.shift && ctx.stitchToolActive) return decide(KeyCommand::Repaint);

  if (isArrow(key.key)) {
    const TPointF direction = arrowDirection(key.key);
    // Shift and Alt make no difference to panning; Ctrl or Command turns the arrow into a nudge.
    if (!key.ctrl && !key.command) {
      KeyDecision d = decide(KeyCommand::Pan);
      // Right gives {50, 0}, or {-50, 0} with the cursor keys reversed. Nudging below ignores that
      // setting.
      d.delta = direction * (ctx.reverseCursorKeys ? -kPanStep : kPanStep);
      return d;
    }
    KeyDecision d = decide(KeyCommand::Nudge);
    // Shift is tested before Alt, so with both held the step is 0.1 mm. Ctrl+Alt+Left gives
    // {-0.01, 0}.
    d.delta = direction * (key.shift ? kNudgeStepShift : key.alt ? kNudgeStepAlt : kNudgeStep);
    return d;
  }
  // These function keys also stand in the table of ActionShortcuts, so a changed meaning has to be
  // changed in both places.
  switch (key.key) {
  case KeyCode::F5:
    return decide(KeyCommand::ShowHideDimensionLines);
  case KeyCode::F6:
    return decide(KeyCommand::ShowHideStitchingSimulator);
  case KeyCode::F7:
    return decide(KeyCommand::ShowHidePrintAreas);
  case KeyCode::F8:
    return decide(KeyCommand::SeparateTemplateIntoShapes);
  case KeyCode::F9:
    return decide(KeyCommand::ConvertToPath);
  case KeyCode::F10:
    return decide(KeyCommand::ConvertACopyToPath);
  default:
    break;
  }
  if (key.ch == '!') return tool("sbTrimming");
  if (key.ch == '#') return tool("sbDimensionLine");
  // Told apart by the key and not the character, and tested before the typed brackets below: a
  // Ctrl+] that also types ']' would otherwise rotate the selection instead of scaling it.
  if ((key.key == KeyCode::BracketLeft || key.key == KeyCode::BracketRight) && key.ctrl) {
    KeyDecision d = decide(KeyCommand::ScaleSelection);
    const bool grow = key.key == KeyCode::BracketRight;
    // Shift takes the coarser step of 5 percent instead of 1. Growing and then shrinking does not
    // quite restore the size: 1.05 × 0.95 is 0.9975.
    d.factor = key.shift ? (grow ? 1.05f : 0.95f) : (grow ? 1.01f : 0.99f);
    return d;
  }
  const auto rotate = [](float angle) {
    KeyDecision d = decide(KeyCommand::RotateSelection);
    d.angle = angle;
    return d;
  };
  // Square brackets turn by 1 degree and braces by 5; the closing sign is the positive angle. The
  // typed character decides, so the step does not depend on the Shift flag.
  switch (key.ch) {
  case ']':
    return rotate(1.0f);
  case '[':
    return rotate(-1.0f);
  case '}':
    return rotate(5.0f);
  case '{':
    return rotate(-5.0f);
  default:
    break;
  }
  // Plus and minus serve two purposes. They step the opacity while the stitch pattern is hidden,
  // or when shapes are selected and the leather simulator is not pressed; otherwise they change
  // the stitch thickness. With the pattern shown and nothing selected, '+' therefore means
  // StitchThicker.
  const bool opacityStep = !ctx.stitchPatternShown || (ctx.shapesSelected && !ctx.leatherSimulatorPressed);
  if (key.ch == '+') return decide(opacityStep ? KeyCommand::StepOpacityUp : KeyCommand::StitchThicker);
  if (key.ch == '-') return decide(opacityStep ? KeyCommand::StepOpacityDown : KeyCommand::StitchThinner);
  if (key.ch == '=') return decide(KeyCommand::CycleStitchParity);
  if (key.ch == '>' || key.ch == '<') return decide(KeyCommand::TogglePathDirection);

  const KeyDecision letter = letterRule(key.ch, ctx);
  if (letter.command != KeyCommand::None) return letter;

  if (key.key == KeyCode::Enter) {
    // The pair of corner lines goes first, so if both flags are set Enter edits the angle. With
    // neither set, Enter falls through to the empty decision.
    if (ctx.twoCornerLinesSelected) return decide(KeyCommand::EditLineAngle);
    if (ctx.singleLineEllipseArcSelected) return decide(KeyCommand::EditShapeSize);
  }
  return {};
}

// Modes that lie over the normal editing state are asked about first, then the select tool, then
// what other tools may have pending.
EscapeAction EscapeRule(const EscapeContext& c)
{
  if (c.tangentScene2) return EscapeAction::CloseTangentScene2;
  if (c.tangentScene3) return EscapeAction::CloseTangentScene3;
  if (c.nextHoleMode) return EscapeAction::LeaveNextHoleMode;
  if (c.edgeDragging) return EscapeAction::CancelEdgeDrag;
  if (c.textBoxFocused) return EscapeAction::RestoreEditedText;
  // Returning here keeps Esc from reaching the cases below, which would drop the selection or
  // change the tool in the middle of a move.
  if (c.shapeMoving) return EscapeAction::Nothing;
  if (c.inLineSymmetryMode) return EscapeAction::LeaveSymmetryMode;
  if (c.selectToolPressed) {
    // The remembered tool comes back only when there are no clicked points and no selection. With
    // a shape selected, the first Esc clears the selection and a second one returns to the tool.
    // If no tool is remembered, Esc goes on clearing.
    if (c.clickedPointsPending || c.shapeSelected || !c.lastToolRemembered) return EscapeAction::ClearPendingState;
    return EscapeAction::ReturnToLastTool;
  }
  // With any other tool, each press undoes one level: clicked points first, then the selection,
  // then the stitch run, and at last the tool itself.
  if (c.clickedPointsPending) return EscapeAction::ClearClickedPoints;
  if (c.shapeSelected) return EscapeAction::DeselectAll;
  if (c.stitchRunInProgress) return EscapeAction::EndStitchRun;
  return EscapeAction::BackToSelectTool;
}

// The actions listed are the ones EscapeRule tests first, up to the shape move. A new action
// counts as clearing unless it is added to the list.
bool EscapeClearsViewState(EscapeAction action)
{
  switch (action) {
  case EscapeAction::CloseTangentScene2:
  case EscapeAction::CloseTangentScene3:
  case EscapeAction::LeaveNextHoleMode:
  case EscapeAction::CancelEdgeDrag:
  case EscapeAction::RestoreEditedText:
  case EscapeAction::Nothing:
    return false;
  default:
    return true;
  }
}

// Built on the first call and kept until the program ends, so references to it and pointers into
// it stay valid. The three flags in a row are Shift, Ctrl and Alt: 'Z', true, true, false is
// Shift+Ctrl+Z.
const std::vector<ActionShortcut>& ActionShortcuts()
{
  // Every action has its own combination. The layer commands that shared one with another
  // command got free letters: hiding the other layers is Ctrl+Alt+O, deleting a layer Ctrl+Alt+K,
  // so that Ctrl+Alt+D only ever duplicates and Ctrl+Alt+H only aligns.
  static const std::vector<ActionShortcut> table = {
      {"actChangeStitchingHoleShape", 'H', false, true, false, "Open Pricking Iron Toolbox..."},
      {"actSelectAll", 'A', false, true, false, "Select All"},
      {"actCopyToClipboard", 'C', false, true, false, "Copy"},
      {"actPasteFromClipboard", 'V', false, true, false, "Paste"},
      {"actCutToClipboard", 'X', false, true, false, "Cut"},
      {"actFlipHorizontally", 'I', false, true, false, "Flip Horizontally"},
      {"actFlipVertically", 'J', false, true, false, "Flip Vertically"},
      {"actDeleteStitchingHolesOnSelectedPaths", kKeyDelete, false, true, false,
       "Delete stitching holes on the selected line(s)"},
      {"actSaveProjectAs", 'S', true, true, false, "Save Project As..."},
      {"actSaveProject", 'S', false, true, false, "Save Project"},
      {"actLoadProject", 'O', false, true, false, "Load Project..."},
      {"actPrint", 'P', false, true, false, "Print"},
      {"actNewProject", 'N', false, true, false, "New Project"},
      {"actUndo", 'Z', false, true, false, "Undo"},
      {"actRedo", 'Z', true, true, false, "Redo"},
      {"actBackToSelectMode", 'B', false, true, false, "Back To Select Mode"},
      {"actResetView", 'R', false, true, false, "View All"},
      {"actDeselectAll", 'D', false, true, false, "Deselect All"},
      {"actMoveOrCopyWithSetDistance", 'C', true, true, false, "Move or copy to a set distance..."},
      {"actReversePath", 'F', false, true, false, "Reverse Path Drawing Direction"},
      {"actCreateGroup", 'G', false, true, false, "Group Selected Shapes"},
      {"actUngroup", 'U', false, true, false, "Ungroup"},
      {"actLineSymmetry", 'L', false, true, false, "Symmetry"},
      {"actDrawCommonTangent", 'E', false, true, false, "Draw Common Tangent Circle / Line"},
      {"actMirrorMandalaItem", 'Y', false, true, false, "Mirror within a mandala section"},
      {"actShowHideDimensionLines", kKeyF5, false, false, false, "Show/Hide Dimension Lines"},
      {"actShowHideStitchingSimulator", kKeyF6, false, false, false, "Turn On/Off Stitching Simulator"},
      {"actShowHidePrintAreas", kKeyF7, false, false, false, "Show/Hide Print Area"},
      {"actSeparateTemplateIntoShapes", kKeyF8, false, false, false, "Separate a template into shapes"},
      {"actConvertToPath", kKeyF9, false, false, false, "Convert selected shape(s) into a template object"},
      {"actConvertACopyToPath", kKeyF10, false, false, false,
       "Convert a copy of selected Shape(s) into a template object"},
      {"actClose", kKeyF4, false, false, true, "Close"},
      {"actAlignLeft", 'L', false, true, true, "Align Left"},
      {"actAlignRight", 'R', false, true, true, "Align Right"},
      {"actAlignTop", 'T', false, true, true, "Align Top"},
      {"actAlignBottom", 'B', false, true, true, "Align Bottom"},
      {"actAlignMiddleH", 'H', false, true, true, "Align Middle Horizontally"},
      {"actAlignMiddleV", 'V', false, true, true, "Align Middle Vertically"},
      {"actLayer_ChangeName", 'C', false, true, true, "Rename layer"},
      {"actLayer_HideOtherLayers", 'O', false, true, true, "Hide other layers"},
      {"actLayer_ShowAllLayers", 'A', false, true, true, "Show all layers"},
      {"actLayer_AddNewLayer", 'N', false, true, true, "Add a new layer"},
      {"actLayer_MoveUp", 'U', false, true, true, "Move layer one up"},
      {"actLayer_MoveDown", 'J', false, true, true, "Move layer one down"},
      {"actLayer_MergeIntoBelow", 'M', false, true, true, "Merge with below layer"},
      {"actLayer_FlattenAllLayers", 'F', false, true, true, "Flatten all layers"},
      {"actLayer_DeleteLayer", 'K', false, true, true, "Delete layer"},
      {"actLayer_MoveSelectedShapesToTheLayerBelow", 'Y', false, true, true,
       "Move the selected shapes to the layer below"},
      {"actLayer_IgnoreLayer", 'I', false, true, true, "Ignore layers on/off"},
      {"actLayer_MoveToAnotherLayer", 'Q', false, true, true, "Move selected shapes to another layer"},
      {"actLayer_HighlightShapesOnCurrentLayer", 'E', false, true, true,
       "Toggle Highlighting the shapes on the active layer"},
      {"actLayer_DuplicateSelectedShapesOnBelowLayer", 'D', false, true, true,
       "Duplicate the selected shapes on the layer below"},
  };
  return table;
}

// Adding works as a bit mask because the key codes in the table lie below 0x2000. Shift+Ctrl+Z is
// 0x5A + 0x2000 + 0x4000 = 0x605A, and Alt+F4 is 0x8073.
int shortcutValue(const ActionShortcut& s)
{
  return int(s.key) + (s.keys.shift ? 0x2000 : 0) + (s.keys.ctrl ? 0x4000 : 0) + (s.keys.alt ? 0x8000 : 0);
}

std::string shortcutText(const ActionShortcut& s)
{
  std::string text;
  if (s.keys.shift) text += "Shift+";
  if (s.keys.ctrl) text += "Ctrl+";
  if (s.keys.alt) text += "Alt+";
  // The codes of F4 to F10 are consecutive: F9 is 0x78, 5 above F4, and 5 + 4 gives the 9. Letters
  // must be capitals here, since a small 's' is 0x73 as well and would read as F4.
  if (s.key >= kKeyF4 && s.key <= kKeyF10)
    text.append(1, 'F').append(std::to_string(int(s.key - kKeyF4) + 4));
  else if (s.key == kKeyDelete)
    text += "Del";
  else
    text += char(s.key);
  return text;
}

const ActionShortcut* shortcutOf(const std::string& action)
{
  // Compares the text of the names, not their addresses, and takes the first match. The pointer
  // leads into the static table, so the caller must not free it.
  for (const ActionShortcut& s : ActionShortcuts())
    if (action == s.action) return &s;
  return nullptr;
}

bool IsRepeatedWithin(std::map<std::string, int64_t>& lastRun, const std::string& keyName, int64_t milliseconds,
                      int64_t elapsed)
{
  // Leaves an entry that is already there untouched, so the old time can still be read below. A
  // name seen for the first time is recorded and is no repeat.
  const auto [it, inserted] = lastRun.try_emplace(keyName, elapsed);
  if (inserted) return false;
  // The comparison is strict: with a limit of 400 and a last run at 1000, 1300 is a repeat and
  // 1400 is not.
  const bool repeated = elapsed - it->second < milliseconds;
  // Stored for repeats too, and only after the comparison. A key that fires every 300 ms thus
  // stays held back for as long as it goes on, since each event starts the 400 ms again.
  it->second = elapsed;
  return repeated;
}

// The map and the clock come from the same input state, so the times compared share one base.
bool IsRepeatedWithin(EditorState& state, const std::string& keyName, int64_t milliseconds)
{
  return IsRepeatedWithin(state.input.FStopwatchDict, keyName, milliseconds, state.input.elapsedMilliseconds());
}

} // namespace skivora
