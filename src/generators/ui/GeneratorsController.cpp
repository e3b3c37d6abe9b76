/*
 * Puts the generators into the main window and runs them through a table of functions looked up by
 * key. The menu item and the panel button open one launcher dialog, and the key it hands back
 * selects the function to run. The box joint, jigsaw and watch band then follow one course:
 * prepare the dialog, set its unit, run it and, once accepted, pass its results to drawing code
 * working on an edit context. The dye simulator only shows its dialog.
 */
#include "generators/ui/GeneratorsController.h"

#include "canvas/ui/CanvasController.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "generators/BoxJoint.h"
#include "generators/Jigsaw.h"
#include "generators/WatchBand.h"
#include "generators/ui/TfrmBoxJoint.h"
#include "generators/ui/TfrmDyeSimulator.h"
#include "generators/ui/TfrmJigsaw.h"
#include "generators/ui/TfrmSecretFeatures.h"
#include "generators/ui/TfrmWatchWizard.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QDialog>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace skivora::ui {

GeneratorsController::GeneratorsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                           ToolsController& tools, Hooks hooks)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools), m_hooks(std::move(hooks))
{
  m_launcher = new TfrmSecretFeatures(frame.window());
  m_launcher->setWindowModality(Qt::ApplicationModal);
  // The hook is tested at each call, and without one a link does nothing.
  m_launcher->setLinkOpener([this](const QString& address) {
    if (m_hooks.openLink) m_hooks.openLink(address);
  });

  // The menu bar's "Bonus Features" after Tools, with the launcher as its one item.
  actSecretMenu = frame.addAction(nullptr, "actSecretMenu", "Bonus Features");
  miSecretMenu = new QMenu(frame.window());
  // Named after the action it carries, whose phrase is its title.
  miSecretMenu->setObjectName("actSecretMenu");
  frame.setDesignText(miSecretMenu, "Bonus Features");
  if (auto* window = qobject_cast<QMainWindow*>(frame.window())) {
    QMenu* next = frame.menu(MainMenu::Language);
    // A null position makes Qt append the menu, so a frame without a language menu gets this one
    // last.
    window->menuBar()->insertMenu(next ? next->menuAction() : nullptr, miSecretMenu);
  }
  actOpenSecretFeatureList = frame.addAction(miSecretMenu, "actOpenSecretFeatureList", "Open Bonus Features");
  connect(actOpenSecretFeatureList, &QAction::triggered, this, [this] { actOpenSecretFeatureListExecute(); });

  // The right-hand panel: the heading shows the menu's text, the button opens the launcher.
  if (QWidget* buttons = frame.region(WindowRegion::RightButtons)) {
    lblSecretMenu = new QToolButton(buttons);
    lblSecretMenu->setObjectName("lblSecretMenu");
    // The button takes its text and enabled state from the action, so a later text change shows
    // here too.
    lblSecretMenu->setDefaultAction(actSecretMenu);
    lblSecretMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lblSecretMenu->setAutoRaise(true);
    lblSecretMenu->setFocusPolicy(Qt::NoFocus);
    btnOpenSecretFeatureList = new QToolButton(buttons);
    btnOpenSecretFeatureList->setObjectName("btnOpenSecretFeatureList");
    btnOpenSecretFeatureList->setDefaultAction(actOpenSecretFeatureList);
    btnOpenSecretFeatureList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnOpenSecretFeatureList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->layout()->addWidget(lblSecretMenu);
    buttons->layout()->addWidget(btnOpenSecretFeatureList);
  }

  QWidget* window = frame.window();
  m_boxJoint = new TfrmBoxJoint(window, m_hooks.globalEdit);
  m_jigsaw = new TfrmJigsaw(window, m_hooks.globalEdit);
  m_watchWizard = new TfrmWatchWizard(window, m_hooks.globalEdit);
  for (QDialog* dialog : std::initializer_list<QDialog*>{m_boxJoint, m_jigsaw, m_watchWizard})
    dialog->setWindowModality(Qt::ApplicationModal);
  m_boxJoint->setTextSource(
      [this](const QString& key, const QString& design) { return m_frame.windowText(key, design); });

  setTool(kBoxJoint, [this] { actSecret_BoxJointExecute(); });
  setTool(kJigsaw, [this] { btnJigSawClick(); });
  setTool(kWatchBand, [this] { btnWatchBandClick(); });
  setTool(kDyeSimulator, [this] {
    // Shown as it is: it keeps everything as the user left it.
    runDialog(dyeSimulator());
  });
}

GeneratorsController::~GeneratorsController() = default;

// Creates the dialog at the first request and keeps it, so later openings find the same one with
// its contents.
TfrmDyeSimulator& GeneratorsController::dyeSimulator()
{
  if (!m_dyeSimulator) {
    m_dyeSimulator = new TfrmDyeSimulator(m_frame.window());
    m_dyeSimulator->setWindowModality(Qt::ApplicationModal);
  }
  return *m_dyeSimulator;
}

// A second call with the same key replaces the first. An empty run leaves the key in the table,
// but hasTool then reports false for it.
void GeneratorsController::setTool(const std::string& key, Runner run)
{
  m_runners[key] = std::move(run);
}

bool GeneratorsController::hasTool(const std::string& key) const
{
  const auto it = m_runners.find(key);
  return it != m_runners.end() && it->second;
}

bool GeneratorsController::runTool(const std::string& key)
{
  // This check also keeps at() below from throwing and run from being an empty function, whose
  // call would throw.
  if (!hasTool(key)) return false;
  // A copy: the tool may register tools itself.
  const Runner run = m_runners.at(key);
  run();
  return true;
}

bool GeneratorsController::runDialog(QDialog& dialog)
{
  // When m_runDialog is set, it stands in for exec() and its result counts as the user's
  // acceptance.
  if (m_runDialog) return m_runDialog(dialog);
  return dialog.exec() == QDialog::Accepted;
}

void GeneratorsController::actOpenSecretFeatureListExecute()
{
  // Asked for again at every opening; without the hook the launcher gets an empty address.
  m_launcher->setVideoAddress(m_hooks.videoAddress ? m_hooks.videoAddress() : QString());
  m_frame.PrepareDialog(m_launcher);
  if (!runDialog(*m_launcher)) return;
  // A key without a tool ends here quietly, since the result of runTool is ignored.
  runTool(m_launcher->AppToRun());
}

void GeneratorsController::actSecret_BoxJointExecute()
{
  const EditContext ctx = m_tools.editContext();
  // Runs before the dialog, so the selection is gone even when the user cancels.
  ctx.DeselectAll();
  m_frame.PrepareDialog(m_boxJoint);
  m_boxJoint->setUnitMode(m_state.settings.FOptions);
  m_boxJoint->setWindowTitle(m_frame.windowText("actSecret_BoxJoint", "Box Joint Designer"));
  if (!runDialog(*m_boxJoint)) return;
  const BoxJointPattern& pattern = m_boxJoint->pattern();
  // An accepted pattern whose kerf is too large places nothing, and the view is not reset.
  if (pattern.kerfTooLarge) return;
  PlaceBoxJoint(ctx, m_canvas.FPalletList(), pattern);
  m_canvas.RepaintPalettes();
  m_canvas.actResetViewExecute();
  m_tools.UpdateSelectionActions();
}

void GeneratorsController::btnJigSawClick()
{
  m_frame.PrepareDialog(m_jigsaw);
  m_jigsaw->setUnitMode(m_state.settings.FOptions);
  if (!runDialog(*m_jigsaw)) return;
  AddJigsawPuzzle(m_tools.editContext(), m_jigsaw->inputs());
}

void GeneratorsController::btnWatchBandClick()
{
  const EditContext ctx = m_tools.editContext();
  // DrawWatchBand draws only into an empty document, so the user hears this before filling in the
  // dialog rather than getting nothing after it.
  if (ctx.document().count() > 0) {
    if (m_hooks.showProblem)
      m_hooks.showProblem(
          m_frame.windowText("RequireNewProject", "To use this feature, please perform \"New Project\" first."));
    return;
  }
  // Create waits for a calculation at every opening.
  m_watchWizard->btnWB_Create->setEnabled(false);
  m_frame.PrepareDialog(m_watchWizard);
  m_watchWizard->setUnitMode(m_state.settings.FOptions);
  if (!runDialog(*m_watchWizard)) return;
  DrawWatchBand(ctx, m_canvas.FPalletList(), m_watchWizard->calculatedInputs(), m_watchWizard->lengths());
  // Drawing ends with entry 0 as the palette's current entry, so the palettes on screen are
  // repainted to match.
  m_canvas.RepaintPalettes();
  m_canvas.actResetViewExecute();
}

} // namespace skivora::ui
