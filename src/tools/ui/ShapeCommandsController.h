#pragma once
// Shape edits of the main window that work in one go: the Bézier joint commands (the handle
// menu and the handle double click) and the chain smoothing with its reply in lblID, the
// golden-ratio and white-silver-ratio guides, the golden spiral, the common-tangent shortcut,
// line symmetry, path reversal, template splitting and the thickness step of the wheel. The
// edits are the plain functions of tools/.
#include "canvas/CanvasFeatures.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/DesignHelpers.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QDialog;
class QMenu;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TGlobalEdit;
class TfrmChangeShapeSize;
class ToolsController;

class ShapeCommandsController final : public QObject,
                                      public WindowPart,
                                      public ShapeEditCommands,
                                      private SelectionMenuItems {
  Q_OBJECT
public:
  // What the commands ask of the user, through the window.
  struct Prompts {
    // A line of text (caption, prompt, initial text); nullopt when cancelled.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> askText;
    // Shows a prepared dialog modally; true when it was confirmed.
    std::function<bool(QDialog&)> showDialog;
    std::function<void(const QString&)> showInformation;
    // A typed value that is no arithmetic; empty: a message box of the dialog.
    std::function<void(const QString&)> showProblem;
  };

  // globalEdit: the overlay editor the size dialog's length boxes open on a click (may be null).
  ShapeCommandsController(EditorState& state, MainWindowFrame& frame, Prompts prompts, CanvasController& canvas,
                          ToolsController& tools, TGlobalEdit* globalEdit = nullptr);
  ~ShapeCommandsController() override;

  void actBezier_SmoothingExecute(bool secondOrder);
  void actDesignHelperExecute(DesignGuide guide);
  void actDrawGoldenSpiralExecute();
  void actDrawCommonTangentExecute();
  void actLineSymmetryExecute();
  void actReversePathExecute();
  void actSeparateTemplateIntoShapesExecute();
  // The angle between two selected lines, and the size of lines, circles and arcs, typed in the
  // shape-size dialog.
  void actEditLineAngleExecute();
  void actEditShapeSizeExecute();
  TfrmChangeShapeSize& sizeDialog() { return *m_sizeDialog; }

  // ShapeEditCommands
  void DeleteSelectedShapes() override;
  void StepSelectedThickness(int delta) override;
  void MakeOpponentHandleSymmetric() override;
  void ActivateLayerOfShapeUnderPointer() override;
  void MirrorSymmetryTargets(TSK_Path& line) override;

  QMenu* pmForBezierControlPoints = nullptr;
  QMenu* bezierMenu = nullptr;      // actBezierMenu's submenu in the selection's pop-up menu
  QMenu* toolsBezierMenu = nullptr; // and in the Tools menu
  QAction* actDrawGoldenSpiral = nullptr;

private:
  // SelectionMenuItems
  void prepareSelectionMenu(const SelectionMenuRequest& request) override;

  EditorState& m_state;
  MainWindowFrame& m_frame;
  Prompts m_prompts;
  TfrmChangeShapeSize* m_sizeDialog = nullptr; // a child of the window
  CanvasController& m_canvas;
  ToolsController& m_tools;

  QAction* add(QMenu* menu, const char* name, const char* designText, std::function<void()> run);
  void buildActions();
  void editOpponentHandle(int edit);
};

} // namespace skivora::ui
