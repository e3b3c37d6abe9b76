#pragma once
// The generators' part of the main window: the "Bonus Features" menu with its one item and the
// right-hand panel's button that open the launcher (TfrmSecretFeatures), and the table that
// turns the launcher's chosen key into the tool it runs. The launcher is the only way into
// these tools.
//
// Each key runs what was registered for it with setTool: this part registers the dye simulator
// and its own generators; the window registers the STL export and the tools that live in other
// parts. A key nobody registered runs nothing.
#include "document/ui/MainWindowFrame.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QAction;
class QDialog;
class QMenu;
class QToolButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TGlobalEdit;
class TfrmBoxJoint;
class TfrmDyeSimulator;
class TfrmJigsaw;
class TfrmSecretFeatures;
class TfrmWatchWizard;
class ToolsController;

class GeneratorsController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  using Runner = std::function<void()>;
  // Shows a prepared dialog modally; true when it was confirmed.
  using RunDialog = std::function<bool(QDialog&)>;

  // What the window lends: opening a web address, the tutorial-video address for the
  // interface language (empty: the launcher hides its link) and the error message box.
  struct Hooks {
    TGlobalEdit* globalEdit = nullptr; // the overlay editor the dialogs' length boxes open
    std::function<void(const QString&)> openLink;
    std::function<QString()> videoAddress;
    std::function<void(const QString&)> showProblem;
  };

  // The launcher's keys.
  static constexpr const char* kWatchBand = "watchband";
  static constexpr const char* kJigsaw = "jigsaw";
  static constexpr const char* kBoxJoint = "boxjoint";
  static constexpr const char* kDyeSimulator = "dye_simulator";
  static constexpr const char* kLetterStamp = "stampsimulator";
  static constexpr const char* kDiceCup = "dicecup";
  static constexpr const char* kStlExport = "3d_pattern";

  GeneratorsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools,
                       Hooks hooks);
  ~GeneratorsController() override;

  QMenu* miSecretMenu = nullptr;                   // the menu bar's "Bonus Features"
  QAction* actSecretMenu = nullptr;                // its item's action (does nothing itself)
  QAction* actOpenSecretFeatureList = nullptr;     // "Open Bonus Features"
  QToolButton* lblSecretMenu = nullptr;            // the right-hand panel's heading (the action's text)
  QToolButton* btnOpenSecretFeatureList = nullptr; // and its button

  TfrmSecretFeatures& launcher() { return *m_launcher; }
  TfrmBoxJoint& boxJointDialog() { return *m_boxJoint; }
  TfrmJigsaw& jigsawDialog() { return *m_jigsaw; }
  TfrmWatchWizard& watchWizard() { return *m_watchWizard; }
  // The dye simulator, made at its first use.
  TfrmDyeSimulator& dyeSimulator();

  // Registers the tool a launcher key runs, replacing any before. The dice cup and letter
  // stamp tiles run nothing until their tools register here.
  void setTool(const std::string& key, Runner run);
  bool hasTool(const std::string& key) const;
  // Runs the tool of the key; false when none is registered.
  bool runTool(const std::string& key);

  // Shows the dialogs of this part; modal unless a test hands in its own way.
  void setRunDialog(RunDialog run) { m_runDialog = std::move(run); }

  // Hands the launcher the language and the video address, translates it, shows it and runs
  // the chosen tool after an OK.
  void actOpenSecretFeatureListExecute();

  // The generators the launcher opens. Each shows its dialog and, after OK, draws into the
  // document as one undo step.
  // The box net right of the drawing, its lines selected, the view fitted to the drawing.
  void actSecret_BoxJointExecute();
  // The puzzle at the origin; nothing selected, the view stays.
  void btnJigSawClick();
  // The strap into an empty drawing only (else the "RequireNewProject" message); the view fitted.
  void btnWatchBandClick();

private:
  bool runDialog(QDialog& dialog);

  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  Hooks m_hooks;
  RunDialog m_runDialog;
  std::map<std::string, Runner> m_runners;
  TfrmSecretFeatures* m_launcher = nullptr;   // a child of the window
  TfrmDyeSimulator* m_dyeSimulator = nullptr; // likewise, once made
  TfrmBoxJoint* m_boxJoint = nullptr;         // the generators' dialogs, children of the window
  TfrmJigsaw* m_jigsaw = nullptr;
  TfrmWatchWizard* m_watchWizard = nullptr;
};

} // namespace skivora::ui
