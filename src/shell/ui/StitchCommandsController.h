#pragma once
// The stitch commands' part of the main window: counting the holes on the selected lines,
// cutting the thread, fixing the order, the pricking-iron toolbox (which edits the groups and
// gives the selected holes another iron), projecting holes onto a second line and unrolling a
// stitching line into a straight gusset strip with the stretch-compensation dialog. The commands
// sit in the selection's pop-up menu; the toolbox also has a button on the pricking tab.
#include "document/ui/MainWindowFrame.h"
#include "tools/StitchCommands.h"

#include <QObject>
#include <functional>
#include <map>
#include <string>

class QAction;
class QToolButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class PrickingIronTree;
class TfrmLengthAdjustDialog;
class TGlobalEdit;
class ToolsController;
class WindowPrompts;

class StitchCommandsController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  // lengthDialog: the window's stretch-compensation dialog (made after the parts).
  StitchCommandsController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts, CanvasController& canvas,
                           ToolsController& tools, PrickingIronTree& tree, TGlobalEdit* globalEdit,
                           std::function<TfrmLengthAdjustDialog*()> lengthDialog);

  // The status bar's hole count: "# of selected holes:" and the holes on the selected paths.
  void showSelectedHoles(int count);
  void actCountNumOfStitchingHolesOnSelectedPathsExecute();
  void actChangeStitchingHoleShapeExecute();
  void actEndsStitchHereExecute();
  void actFixStitchingOrderExecute();
  void actBoxStitchExecute();
  void actExtractAsBoxStitchLineExecute();

  // An action of this part by its object name; null when there is none.
  QAction* action(const char* name) const;
  QToolButton* btnPrickingIronToolbox = nullptr;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  WindowPrompts& m_prompts;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  PrickingIronTree& m_tree;
  TGlobalEdit* m_globalEdit;
  std::function<TfrmLengthAdjustDialog*()> m_lengthDialog;
  std::map<std::string, QAction*> m_actions;

  EditContext ctx() const;
  NewHoleLook newHoleLook() const;
  QAction* add(QMenu* menu, const char* name, const char* designText, void (StitchCommandsController::*run)());
  void buildActions();
};

} // namespace skivora::ui
