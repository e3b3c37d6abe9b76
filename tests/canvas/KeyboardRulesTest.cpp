// Keys of the main window: the handler's rules in table order (tool letters, panning and
// nudging, scaling and rotation steps, the stitch-tool Shift rule, the dimension tool's letters),
// Esc's cases, the action shortcuts (each combination given to one action only, Ctrl+R stored as
// 16466), and the 400 ms repeat guard.
#include "canvas/KeyboardRules.h"

#include <gtest/gtest.h>
#include <set>

using namespace skivora;

namespace {

// Checks the key rules as functions that need no window: a test builds a KeyPress and a context,
// calls FormKeyDownRule or EscapeRule, and compares the decision returned. typed() and key() build
// the two sorts of press, one with a character and one with a key code and modifiers. Contexts are
// flags set by hand, and an empty {} stands for the plain state. The shortcut tests read the
// action table instead, and the repeat guard works on a map that its caller keeps between calls.
KeyPress typed(char32_t c)
{
  KeyPress k;
  k.ch = c;
  return k;
}

// Leaves ch at its default, just as typed() leaves the key code alone. A test that needs the
// command key, or a letter with Shift, sets that field on the result.
KeyPress key(KeyCode code, bool ctrl = false, bool shift = false, bool alt = false)
{
  KeyPress k;
  k.key = code;
  k.ctrl = ctrl;
  k.shift = shift;
  k.alt = alt;
  return k;
}

} // namespace

TEST(KeyRules, ToolLetters)
{
  const struct {
    char32_t ch;
    const char* tool;
  } cases[] = {{'v', "sbArc"},      {'L', "sbLine"},   {'d', "sbDot"},        {'E', "sbCircle"},
               {'b', "sbBezier"},   {'r', "sbRect"},   {'T', "sbText"},       {'p', "sbStitch"},
               {'x', "sbMentori"},  {'o', "sbOffset"}, {'C', "sbCenterLine"}, {'m', "sbDistMarkLine"},
               {'w', "sbBackdrop"}, {'a', "sbSelect"}, {'!', "sbTrimming"},   {'#', "sbDimensionLine"}};
  for (const auto& c : cases) {
    const KeyDecision d = FormKeyDownRule(typed(c.ch), {});
    EXPECT_EQ(d.command, KeyCommand::SelectTool) << char(c.ch);
    EXPECT_EQ(d.tool, c.tool) << char(c.ch);
  }
}

TEST(KeyRules, DimensionToolTakesItsLetters)
{
  KeyRuleContext dim;
  // The dimension tool's letters must be tried before the general ones, or 'r' would pick sbRect
  // here. With the flag off, 'i' and 's' fall back to their general commands.
  dim.dimensionToolPressed = true;
  EXPECT_EQ(FormKeyDownRule(typed('r'), dim).command, KeyCommand::ToggleDimTextReverse);
  EXPECT_EQ(FormKeyDownRule(typed('W'), dim).command, KeyCommand::ToggleDimArrowOnly);
  EXPECT_EQ(FormKeyDownRule(typed('i'), dim).command, KeyCommand::ToggleDimTextInside);
  EXPECT_EQ(FormKeyDownRule(typed('s'), dim).command, KeyCommand::ToggleDimSingleLine);
  EXPECT_EQ(FormKeyDownRule(typed('i'), {}).command, KeyCommand::ToggleIntersections);
  EXPECT_EQ(FormKeyDownRule(typed('s'), {}).command, KeyCommand::ShowHideScale);
}

// Unlike the tool letters, J is compared as typed, so folding the case before the rules are tried
// would merge these two commands.
TEST(KeyRules, CapitalAndSmallJDiffer)
{
  EXPECT_EQ(FormKeyDownRule(typed('J'), {}).command, KeyCommand::HideBezierOffsetSupport);
  EXPECT_EQ(FormKeyDownRule(typed('j'), {}).command, KeyCommand::ToggleBezierOffsetSupport);
}

TEST(KeyRules, ArrowsPanOrNudge)
{
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Right), {}).delta, TPointF(50, 0));
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Up), {}).delta, TPointF(0, -50));
  KeyRuleContext reversed;
  reversed.reverseCursorKeys = true;
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Right), reversed).delta, TPointF(-50, 0));

  const struct {
    bool shift;
    bool alt;
    float step;
  } nudges[] = {{false, false, 1.0f}, {false, true, 0.01f}, {true, false, 0.1f}, {true, true, 0.1f}};
  // Shift is decided before Alt: Alt alone gives the fine 0.01 step, but both together give 0.1,
  // the same as Shift alone. Ctrl is held in each row, as it turns the pan of 50 into a nudge.
  for (const auto& n : nudges) {
    const KeyDecision d = FormKeyDownRule(key(KeyCode::Right, true, n.shift, n.alt), {});
    EXPECT_EQ(d.command, KeyCommand::Nudge);
    EXPECT_FLOAT_EQ(d.delta.x, n.step) << n.shift << n.alt;
  }
  KeyPress command = key(KeyCode::Down);
  // The command key counts like Ctrl here, so Down nudges instead of panning.
  command.command = true;
  EXPECT_EQ(FormKeyDownRule(command, {}).command, KeyCommand::Nudge);
}

// While the stitch tool is active, Shift takes 'L' away from sbLine and Right away from panning.
// The Shift key itself must be matched earlier, since its own press also carries shift = true and
// would otherwise end as a Repaint.
TEST(KeyRules, StitchToolWithShiftOnlyRepaints)
{
  KeyRuleContext stitch;
  stitch.stitchToolActive = true;
  KeyPress shiftL = typed('L');
  shiftL.shift = true;
  EXPECT_EQ(FormKeyDownRule(shiftL, stitch).command, KeyCommand::Repaint);
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Right, false, true), stitch).command, KeyCommand::Repaint);
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Shift, false, true), stitch).command, KeyCommand::RememberShift);
  EXPECT_EQ(FormKeyDownRule(shiftL, {}).command, KeyCommand::SelectTool);
}

TEST(KeyRules, ScaleAndRotationSteps)
{
  // Shift widens the step from 1 % to 5 %. A step up and a step down do not cancel out: 1.05 ×
  // 0.95 = 0.9975.
  EXPECT_FLOAT_EQ(FormKeyDownRule(key(KeyCode::BracketRight, true, true), {}).factor, 1.05f);
  EXPECT_FLOAT_EQ(FormKeyDownRule(key(KeyCode::BracketLeft, true, true), {}).factor, 0.95f);
  EXPECT_FLOAT_EQ(FormKeyDownRule(key(KeyCode::BracketRight, true), {}).factor, 1.01f);
  EXPECT_FLOAT_EQ(FormKeyDownRule(key(KeyCode::BracketLeft, true), {}).factor, 0.99f);
  const struct {
    char32_t ch;
    float angle;
  } rotations[] = {{']', 1}, {'[', -1}, {'}', 5}, {'{', -5}};
  // Rotation is chosen by the character alone: '}' turns by 5 although typed() sets no Shift flag.
  for (const auto& r : rotations) {
    const KeyDecision d = FormKeyDownRule(typed(r.ch), {});
    EXPECT_EQ(d.command, KeyCommand::RotateSelection);
    EXPECT_FLOAT_EQ(d.angle, r.angle);
  }
}

TEST(KeyRules, PlusAndMinus)
{
  EXPECT_EQ(FormKeyDownRule(typed('+'), {}).command, KeyCommand::StepOpacityUp);
  KeyRuleContext stitches;
  // The flags add up, and each later one overrides the one before: a shown pattern moves the keys
  // from opacity to stitch thickness, a selection moves them back to opacity, and the pressed
  // leather simulator wins over the selection.
  stitches.stitchPatternShown = true;
  EXPECT_EQ(FormKeyDownRule(typed('+'), stitches).command, KeyCommand::StitchThicker);
  EXPECT_EQ(FormKeyDownRule(typed('-'), stitches).command, KeyCommand::StitchThinner);
  stitches.shapesSelected = true;
  EXPECT_EQ(FormKeyDownRule(typed('-'), stitches).command, KeyCommand::StepOpacityDown);
  stitches.leatherSimulatorPressed = true;
  EXPECT_EQ(FormKeyDownRule(typed('+'), stitches).command, KeyCommand::StitchThicker);
}

TEST(KeyRules, OtherKeys)
{
  const KeyDecision digit = FormKeyDownRule(typed('7'), {});
  EXPECT_EQ(digit.command, KeyCommand::SelectPaletteByKey);
  // The command does not say which digit was pressed, so the character has to travel with it.
  EXPECT_EQ(digit.ch, U'7');
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Delete), {}).command, KeyCommand::DeleteSelectedShapes);
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Backspace), {}).command, KeyCommand::DeleteSelectedShapes);
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::F9), {}).command, KeyCommand::ConvertToPath);
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::F10), {}).command, KeyCommand::ConvertACopyToPath);
  EXPECT_EQ(FormKeyDownRule(typed('<'), {}).command, KeyCommand::TogglePathDirection);
  EXPECT_EQ(FormKeyDownRule(typed('='), {}).command, KeyCommand::CycleStitchParity);
  EXPECT_EQ(FormKeyDownRule(typed('*'), {}).command, KeyCommand::ClearDrawing);
  EXPECT_EQ(FormKeyDownRule(typed('f'), {}).command, KeyCommand::Repaint);
  KeyRuleContext ruler;
  // Only the ruler gives 'F' a command of its own; without it the same letter ends as a Repaint,
  // as checked above.
  ruler.rulerShown = true;
  EXPECT_EQ(FormKeyDownRule(typed('F'), ruler).command, KeyCommand::FixRulerStart);
  KeyRuleContext mandala;
  mandala.mandalaMode = true;
  EXPECT_EQ(FormKeyDownRule(typed('q'), mandala).command, KeyCommand::LeaveMandalaMode);
  EXPECT_EQ(FormKeyDownRule(typed('q'), {}).command, KeyCommand::StartMandalaTool);
  EXPECT_EQ(FormKeyDownRule(typed('%'), {}).command, KeyCommand::None);
}

TEST(KeyRules, EnterEditsTheSelectedLines)
{
  KeyRuleContext corner;
  // Both flags are set to pin the order: the corner of two lines is tried before the single shape,
  // or Enter would open the size edit here.
  corner.twoCornerLinesSelected = true;
  corner.singleLineEllipseArcSelected = true;
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Enter), corner).command, KeyCommand::EditLineAngle);
  KeyRuleContext single;
  single.singleLineEllipseArcSelected = true;
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Enter), single).command, KeyCommand::EditShapeSize);
  EXPECT_EQ(FormKeyDownRule(key(KeyCode::Enter), {}).command, KeyCommand::None);
}

TEST(EscapeRule, FirstMatchingCase)
{
  EscapeContext c;
  // Two flags at a time show which case wins: the tangent scene beats an edge drag, and the drag
  // beats a selection. Assigning {} clears the flags between the cases.
  c.tangentScene2 = c.edgeDragging = true;
  EXPECT_EQ(EscapeRule(c), EscapeAction::CloseTangentScene2);
  c = {};
  c.edgeDragging = c.shapeSelected = true;
  EXPECT_EQ(EscapeRule(c), EscapeAction::CancelEdgeDrag);
  c = {};
  // Esc does nothing during a move, and the view state has to stay as it is too, hence the second
  // check on the same action.
  c.shapeMoving = true;
  EXPECT_EQ(EscapeRule(c), EscapeAction::Nothing);
  EXPECT_FALSE(EscapeClearsViewState(EscapeAction::Nothing));
}

TEST(EscapeRule, SelectToolReturnsToTheRememberedTool)
{
  EscapeContext c;
  c.selectToolPressed = true;
  c.lastToolRemembered = true;
  EXPECT_EQ(EscapeRule(c), EscapeAction::ReturnToLastTool);
  c.lastToolRemembered = false; // chosen by key: nothing remembered
  EXPECT_EQ(EscapeRule(c), EscapeAction::ClearPendingState);
  // The tool is remembered again, so the selection alone now keeps Esc from returning to it.
  c.lastToolRemembered = true;
  c.shapeSelected = true;
  EXPECT_EQ(EscapeRule(c), EscapeAction::ClearPendingState);
}

TEST(EscapeRule, OtherToolClearsOneThingThenLeaves)
{
  EscapeContext c;
  // selectToolPressed stays false, which stands for another tool. One flag is dropped after each
  // call, as though the action had been carried out, so it takes four presses to get from here
  // back to the select tool.
  c.clickedPointsPending = c.shapeSelected = c.stitchRunInProgress = true;
  EXPECT_EQ(EscapeRule(c), EscapeAction::ClearClickedPoints);
  c.clickedPointsPending = false;
  EXPECT_EQ(EscapeRule(c), EscapeAction::DeselectAll);
  c.shapeSelected = false;
  EXPECT_EQ(EscapeRule(c), EscapeAction::EndStitchRun);
  c.stitchRunInProgress = false;
  EXPECT_EQ(EscapeRule(c), EscapeAction::BackToSelectTool);
  EXPECT_TRUE(EscapeClearsViewState(EscapeAction::BackToSelectTool));
}

TEST(ActionShortcuts, EveryCombinationBelongsToOneAction)
{
  std::set<int> values;
  std::set<std::string> actions;
  for (const ActionShortcut& s : ActionShortcuts()) {
    // insert().second is false for a value already in the set, so a shared combination fails at
    // its second owner, whose name is in the message.
    EXPECT_TRUE(values.insert(shortcutValue(s)).second) << s.action << " shares " << shortcutText(s);
    EXPECT_TRUE(actions.insert(s.action).second) << s.action;
  }
  // Catches an entry lost from the table, which the uniqueness checks cannot notice. Adding or
  // removing a shortcut means changing this count.
  EXPECT_EQ(actions.size(), 52u);
}

TEST(ActionShortcuts, DuplicatingNeverDeletesALayer)
{
  // Dereferencing relies on the action being in the table, since shortcutOf gives null for an
  // action without a shortcut.
  EXPECT_EQ(shortcutText(*shortcutOf("actLayer_DuplicateSelectedShapesOnBelowLayer")), "Ctrl+Alt+D");
  EXPECT_EQ(shortcutText(*shortcutOf("actAlignMiddleH")), "Ctrl+Alt+H");
  EXPECT_NE(shortcutText(*shortcutOf("actLayer_DeleteLayer")), "Ctrl+Alt+D");
  EXPECT_NE(shortcutText(*shortcutOf("actLayer_HideOtherLayers")), "Ctrl+Alt+H");
}

TEST(ActionShortcuts, StoredValuesAndTexts)
{
  EXPECT_EQ(shortcutValue(*shortcutOf("actResetView")), 16466);
  // Modifiers are written in a fixed order, Shift before Ctrl, and Ctrl before Alt as in
  // "Ctrl+Alt+D".
  EXPECT_EQ(shortcutText(*shortcutOf("actRedo")), "Shift+Ctrl+Z");
  EXPECT_EQ(shortcutText(*shortcutOf("actConvertToPath")), "F9");
  EXPECT_EQ(shortcutText(*shortcutOf("actClose")), "Alt+F4");
  EXPECT_EQ(shortcutText(*shortcutOf("actDeleteStitchingHolesOnSelectedPaths")), "Ctrl+Del");
  EXPECT_EQ(shortcutOf("actConvertArcToBezier"), nullptr);
}

TEST(RepeatGuard, FourHundredMilliseconds)
{
  std::map<std::string, int64_t> last;
  // A key not yet in the map is never a repeat, and the call stores its time. At 1399 only 399 ms
  // have passed since 1000, so F5 is held back; at 1799 it is 799 ms. F6 then starts its own entry
  // at 1800.
  EXPECT_FALSE(IsRepeatedWithin(last, "F5", 400, 1000));
  EXPECT_TRUE(IsRepeatedWithin(last, "F5", 400, 1399));
  EXPECT_FALSE(IsRepeatedWithin(last, "F5", 400, 1799)) << "measured from the last run";
  EXPECT_FALSE(IsRepeatedWithin(last, "F6", 400, 1800)) << "each key has its own time";
  EXPECT_TRUE(IsRepeatedWithin(last, "F6", 400, 1801));
}
