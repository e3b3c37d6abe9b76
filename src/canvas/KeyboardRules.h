#pragma once
// The main window's keys. Commands with a menu entry carry a shortcut on their action (the table
// of action shortcuts); every other key goes through the window's key handler, whose rules are
// decided here from the key and the editor's situation, so that the window only carries out the
// decision. A per-name 400 ms guard keeps a key that reaches both routes from acting twice.
#include "canvas/InputEvents.h"
#include "platform/PointF.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skivora {

class EditorState;

// Keys told apart by their virtual key; letters, digits and punctuation go by the typed character.
enum class KeyCode {
  Other,
  Escape,
  Enter,
  Delete,
  Backspace,
  Shift,
  Left,
  Right,
  Up,
  Down,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  BracketLeft,
  BracketRight,
};

struct KeyPress : ModifierKeys {
  KeyCode key = KeyCode::Other;
  char32_t ch = 0; // the typed character; 0 when the key types none
  bool command = false;
};

// What the rules read besides the key.
struct KeyRuleContext {
  bool stitchToolActive = false; // the canvas input is in its stitch mode
  bool dimensionToolPressed = false;
  bool mandalaMode = false;
  bool rulerShown = false;
  bool stitchPatternShown = false; // FShowStitchPattern
  bool shapesSelected = false;
  bool leatherSimulatorPressed = false;
  bool reverseCursorKeys = false; // FReverseCursorKeyGridAreaMove
  bool twoCornerLinesSelected = false;
  bool singleLineEllipseArcSelected = false;
};

enum class KeyCommand {
  None,
  Escape,
  SelectPaletteByKey,
  DeleteSelectedShapes,
  RememberShift, // FLastShiftState := the shift state; repaint
  Repaint,
  Pan,   // by delta pixels (FOffset and FLastMousePos)
  Nudge, // the selection by delta mm
  ShowHideDimensionLines,
  ShowHideStitchingSimulator,
  ShowHidePrintAreas,
  SeparateTemplateIntoShapes,
  ConvertToPath,
  ConvertACopyToPath,
  SelectTool, // presses the tool button `tool`
  ScaleSelection,
  RotateSelection,
  StepOpacityUp,
  StepOpacityDown,
  StitchThicker,
  StitchThinner,
  CycleStitchParity,
  TogglePathDirection,
  ToggleDimTextReverse,
  ToggleDimArrowOnly,
  ToggleDimTextInside,
  ToggleDimSingleLine,
  LeaveMandalaMode,
  StartMandalaTool,
  PressLeatherSimulator,
  OpenRepository,
  ClearDrawing,
  ToggleIntersections,
  ShowHideGrid,
  ShowHideTracings,
  FixRulerStart,
  HideBezierOffsetSupport,
  ToggleBezierOffsetSupport,
  ShowHideScale,
  ExtendOrTrimLines,
  EditLineAngle,
  EditShapeSize,
};

struct KeyDecision {
  KeyCommand command = KeyCommand::None;
  std::string tool;    // SelectTool
  TPointF delta;       // Pan (pixels), Nudge (mm)
  float factor = 1.0f; // ScaleSelection, both directions
  float angle = 0.0f;  // RotateSelection, degrees
  char32_t ch = 0;     // SelectPaletteByKey
};

// The first rule of the key handler that applies.
KeyDecision FormKeyDownRule(const KeyPress& key, const KeyRuleContext& context);

// Esc: what the situation makes of it, first matching case only.
struct EscapeContext {
  bool tangentScene2 = false;
  bool tangentScene3 = false;
  bool nextHoleMode = false;
  bool edgeDragging = false;
  bool textBoxFocused = false;
  bool shapeMoving = false;
  bool inLineSymmetryMode = false;
  bool selectToolPressed = false;
  bool clickedPointsPending = false;
  bool shapeSelected = false;
  bool lastToolRemembered = false;
  bool stitchRunInProgress = false;
};
enum class EscapeAction {
  CloseTangentScene2,
  CloseTangentScene3,
  LeaveNextHoleMode,
  CancelEdgeDrag,
  RestoreEditedText,
  Nothing, // a shape move is in progress
  // The rest first hide the ruler, empty the snap points, cancel a rubber band and leave the
  // layer move mode.
  LeaveSymmetryMode,
  ClearPendingState, // select tool: end drag, clicked points, selection, stitch run
  ReturnToLastTool,  // select tool: the remembered tool is pressed again
  ClearClickedPoints,
  EndStitchRun,
  DeselectAll,
  BackToSelectTool,
};
EscapeAction EscapeRule(const EscapeContext& context);
// Whether the common first steps of Esc (ruler, snap points, rubber band, layer move mode) run.
bool EscapeClearsViewState(EscapeAction action);

// Action shortcuts: one key with modifiers per action, each given to one action only.
struct ActionShortcut {
  const char* action;
  char32_t key; // a capital letter, or one of the named keys below
  ModifierKeys keys;
  const char* caption; // the English caption
};
inline constexpr char32_t kKeyDelete = 0x2E;
inline constexpr char32_t kKeyF4 = 0x73;
inline constexpr char32_t kKeyF5 = 0x74;
inline constexpr char32_t kKeyF6 = 0x75;
inline constexpr char32_t kKeyF7 = 0x76;
inline constexpr char32_t kKeyF8 = 0x77;
inline constexpr char32_t kKeyF9 = 0x78;
inline constexpr char32_t kKeyF10 = 0x79;

// The window's action shortcuts in the order of its action list.
const std::vector<ActionShortcut>& ActionShortcuts();
// The stored value: the virtual key plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt.
int shortcutValue(const ActionShortcut& shortcut);
// The portable key-sequence text, e.g. "Ctrl+Alt+H", "Shift+Ctrl+Z", "F9", "Ctrl+Del".
std::string shortcutText(const ActionShortcut& shortcut);
// The shortcut of an action; null when it has none.
const ActionShortcut* shortcutOf(const std::string& action);

// True when the named key event ran less than `milliseconds` ago; records this run either way.
bool IsRepeatedWithin(EditorState& state, const std::string& keyName, int64_t milliseconds);
// The same on a given clock: `elapsed` milliseconds since the dictionary's time base.
bool IsRepeatedWithin(std::map<std::string, int64_t>& lastRun, const std::string& keyName, int64_t milliseconds,
                      int64_t elapsed);

} // namespace skivora
