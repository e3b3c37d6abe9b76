#pragma once
// The window's parts that the tools part calls when they exist. Each is a small interface of its
// own; ToolsFeatures holds a pointer to each, null while the window lacks that part, and a list
// for what several parts answer. Every call site checks the pointer, so a missing part shows in
// the code that would use it. A part puts itself in when it is made and takes itself out when
// it goes.
#include "canvas/ToolButtons.h"

#include <string>
#include <vector>

namespace skivora {
struct SelectionMenuRequest;
} // namespace skivora

namespace skivora::ui {

// A part with items in the selection's pop-up menu: before the menu opens it shows the items
// that fit the shape under the pointer.
class SelectionMenuItems {
public:
  virtual ~SelectionMenuItems() = default;
  virtual void prepareSelectionMenu(const SelectionMenuRequest& request) = 0;
};

// A part with a mode that every change of tool ends (the tangent construction).
class PendingToolMode {
public:
  virtual ~PendingToolMode() = default;
  virtual void leavePendingMode() = 0;
};

// The simulated stitches over the drawing: every change of tool, whichever way it comes (a
// button, a key, Esc or a command), shows them exactly while the leather simulator is the tool,
// and with them the hide-drawing-lines box and the thread-change button.
class StitchPatternView {
public:
  virtual ~StitchPatternView() = default;
  virtual void SetStitchPatternShown(bool shown) = 0;
  // The manual link mode shows the stitches as a tick of the show-stitches box does: the box
  // ticked, the holes' order checked, the thread-change button placed.
  virtual void TickShowStitches() = 0;
};

// A part with a page of its own for a tool (the leather simulator's list): after every change of
// tool, once the tool's tabs are shown, it shows its page when the tool is its own.
class ToolPage {
public:
  virtual ~ToolPage() = default;
  virtual void toolSwitched(ToolButton tool) = 0;
};

// The tangent panel: hidden once a construction or Esc closed it.
class TangentPanel {
public:
  virtual ~TangentPanel() = default;
  virtual void CloseTangentPanel() = 0;
};

// The text box: ends the text input without committing it (undo, deletion, deselection).
class TextInputBox {
public:
  virtual ~TextInputBox() = default;
  virtual void LeaveTextEditing() = 0;
  // The edit is over: the box is emptied and disabled with its cancel button.
  virtual void EndTextEditing() = 0;
  // The rotation box shows a turned text's rotation (restyling nothing).
  virtual void showTextRotation(float degrees) = 0;
};

// Where the editing commands' messages go (a message box of the window).
class ProblemReport {
public:
  virtual ~ProblemReport() = default;
  virtual void showProblem(const std::string& text) = 0;
};

// Undo (false) and redo (true) of the chosen trace picture while the backdrop tool is down;
// false when there was nothing to undo or redo.
class BackdropUndo {
public:
  virtual ~BackdropUndo() = default;
  virtual bool undoBackdrop(bool redo) = 0;
};

struct ToolsFeatures {
  TangentPanel* tangentPanel = nullptr;
  TextInputBox* textInput = nullptr;
  ProblemReport* problems = nullptr;
  BackdropUndo* backdropUndo = nullptr;
  StitchPatternView* stitchPattern = nullptr;
  // Asked in the order the parts came.
  std::vector<SelectionMenuItems*> selectionMenuItems;
  std::vector<PendingToolMode*> pendingModes;
  std::vector<ToolPage*> toolPages;
};

} // namespace skivora::ui
