/*
 * Puts the stitch commands in the selection's pop-up menu and runs them. Each command takes its
 * edit context from the tools part when it runs, leaves the work on holes to functions outside
 * this class, and handles what needs the window: messages, dialogs, the status label and the
 * canvas. Building the menu also fills a map from object name to action, which the toolbox button
 * reads back. The toolbox command has the longest path, because its dialog edits irons in place
 * and the document has to catch up afterwards.
 */
#include "shell/ui/StitchCommandsController.h"

#include "canvas/CanvasQueryContext.h"
#include "canvas/LinePalette.h"
#include "canvas/Selection.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/Lifecycle.h"
#include "shell/ui/TfrmLengthAdjustDialog.h"
#include "shell/ui/WindowPrompts.h"
#include "stitching/ui/TfrmChangeStitchingHoleType.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace skivora::ui {

StitchCommandsController::StitchCommandsController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts,
                                                   CanvasController& canvas, ToolsController& tools,
                                                   PrickingIronTree& tree, TGlobalEdit* globalEdit,
                                                   std::function<TfrmLengthAdjustDialog*()> lengthDialog)
    : m_state(state), m_frame(frame), m_prompts(prompts), m_canvas(canvas), m_tools(tools), m_tree(tree),
      m_globalEdit(globalEdit), m_lengthDialog(std::move(lengthDialog))
{
  setObjectName("StitchCommandsController");
  buildActions();
  // Both calls come after buildActions, so the actions made there already exist when the tools
  // part goes over shortcuts and selection actions.
  tools.applyActionShortcuts();
  tools.UpdateSelectionActions();
}

EditContext StitchCommandsController::ctx() const
{
  return m_tools.editContext();
}

// The colour is set only when the palette holds the stitch-hole entry; otherwise look.color keeps
// the default that NewHoleLook gives it.
NewHoleLook StitchCommandsController::newHoleLook() const
{
  NewHoleLook look;
  look.inverted = m_state.stitch.FIsInvertedStitchMode;
  const LinePalette& palette = m_canvas.FPalletList();
  if (palette.contains(kStitchHolePaletteIndex)) look.color = palette[kStitchHolePaletteIndex].GetColor();
  return look;
}

// Finds only what add() registered. The delete action that buildActions borrows from the frame is
// not in the map, so its name gives null here. The name itself must not be null, since the lookup
// turns it into a std::string.
QAction* StitchCommandsController::action(const char* name) const
{
  const auto it = m_actions.find(name);
  return it == m_actions.end() ? nullptr : it->second;
}

QAction* StitchCommandsController::add(QMenu* menu, const char* name, const char* designText,
                                       void (StitchCommandsController::*run)())
{
  QAction* a = m_frame.addAction(menu, name, designText);
  // With this as the context object, Qt drops the connection when the controller goes, even if the
  // action lives on in the frame's menu.
  connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
  m_actions[name] = a;
  return a;
}

void StitchCommandsController::buildActions()
{
  QWidget* window = m_frame.window();
  QMenu* selection = m_frame.menu(MainMenu::SelectionPopup);
  selection->addSeparator();
  add(selection, "actChangeStitchingHoleShape", "Open Pricking Iron Toolbox...",
      &StitchCommandsController::actChangeStitchingHoleShapeExecute);
  add(selection, "actCountNumOfStitchingHolesOnSelectedPaths",
      "Count the number of stitching holes on the selected stitching lines",
      &StitchCommandsController::actCountNumOfStitchingHolesOnSelectedPathsExecute);
  // Looked up in the frame, not made here: it has to exist before this part is built to get its
  // place in the menu, and is left out otherwise.
  if (QAction* del = m_frame.action("actDeleteStitchingHolesOnSelectedPaths")) selection->addAction(del);
  add(selection, "actEndsStitchHere", "Ends stitch here", &StitchCommandsController::actEndsStitchHereExecute);
  add(selection, "actFixStitchingOrder", "Auto fix the stitching simulation order",
      &StitchCommandsController::actFixStitchingOrderExecute);
  QMenu* boxStitch = selection->addMenu(QString());
  boxStitch->setObjectName("miBoxStitch");
  boxStitch->menuAction()->setObjectName("miBoxStitch");
  m_frame.setDesignText(boxStitch, "Box Stitch");
  add(boxStitch, "actBoxStitch", "Project stitching holes on the selected line(s)",
      &StitchCommandsController::actBoxStitchExecute);
  add(boxStitch, "actExtractAsBoxStitchLine", "Stretch selected curves to linear shape",
      &StitchCommandsController::actExtractAsBoxStitchLineExecute);

  // The pricking tab opens the toolbox too.
  if (m_tree.optionsColumn) {
    btnPrickingIronToolbox = new QToolButton(window);
    btnPrickingIronToolbox->setObjectName("btnPrickingIronToolbox");
    // The button takes its text and enabled state from the menu's action and triggers it, so both
    // stay in step. The lookup relies on the add() call above.
    btnPrickingIronToolbox->setDefaultAction(action("actChangeStitchingHoleShape"));
    btnPrickingIronToolbox->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Kept whole when the tab is short: the tree gives way instead.
    btnPrickingIronToolbox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The size hint depends on the action's text and the text-only style, so it is read after both
    // are set.
    btnPrickingIronToolbox->setMinimumHeight(btnPrickingIronToolbox->sizeHint().height());
    m_tree.optionsColumn->addWidget(btnPrickingIronToolbox);
  }
}

// Does nothing when the canvas has no such label. The count must not be negative: it is cast to
// size_t, where -1 would become a huge number.
void StitchCommandsController::showSelectedHoles(int count)
{
  if (!m_canvas.lblNumOfStitches) return;
  m_canvas.lblNumOfStitches->setText(
      QString::fromStdString(SelectedHolesCaption(m_state.settings.translate("SelectedHoles"), size_t(count))));
}

void StitchCommandsController::actCountNumOfStitchingHolesOnSelectedPathsExecute()
{
  const int count = CountHolesOnSelectedPaths(ctx());
  showSelectedHoles(count);
  m_prompts.showInformation(m_frame.window(), QString::fromStdString(HoleCountMessage(
                                                  m_state.settings.translate("numOfStitchingHoles"), count)));
}

// Runs the toolbox dialog and then brings the document in line with it. The selected holes get the
// chosen iron only on OK, while writing the irons, refilling the tree and rebuilding the holes
// depend on IsUpdated() alone.
void StitchCommandsController::actChangeStitchingHoleShapeExecute()
{
  QWidget* window = m_frame.window();
  TfrmChangeStitchingHoleType::Prompts prompts;
  prompts.showError = [this, window](const QString& text) { m_prompts.showProblem(window, text); };
  prompts.confirmDelete = [this, window](const QString& text) { return m_prompts.askYesCancel(window, text); };
  // The dialog expects the answer as the int value of a QMessageBox button, so the window's own
  // answer type is translated here.
  prompts.askApplyChanges = [this, window](const QString& text) {
    switch (m_prompts.askSaveChanges(window, text)) {
    case SaveChangesAnswer::Yes:
      return int(QMessageBox::Yes);
    case SaveChangesAnswer::No:
      return int(QMessageBox::No);
    case SaveChangesAnswer::Cancel:
      break;
    }
    // Cancel and an answer outside the listed cases both end here.
    return int(QMessageBox::Cancel);
  };
  TfrmChangeStitchingHoleType dialog(window, m_globalEdit, std::move(prompts));
  dialog.setMultiLang(m_state.settings.FMultiLang, m_state.settings.FLangID);
  m_frame.PrepareDialog(&dialog);
  dialog.setUnitMode(m_state.settings.FOptions);
  dialog.setPrickingIronGroups(m_state.stitch.FPrickingIronGroups);
  dialog.fillList();
  // The dialog edits irons in place, and what Save writes of a hole (its outline and its iron)
  // follows them: compared afterwards, it tells whether the document changed.
  const auto holesAsSaved = [this] {
    // One JSON value for each stitch hole, in the order of the path list, which must exist. Two
    // such lists are equal only with the same holes, in the same order, with the same saved
    // values; other kinds of shape play no part.
    std::vector<JsonValue> holes;
    for (const TSK_Path* shape : *m_state.document.PathList)
      if (isKind(*shape, TShapeKind::StitchHole)) holes.push_back(shape->toJson());
    return holes;
  };
  // Taken before the dialog opens, since a later copy would already contain the edits it should
  // reveal.
  const std::vector<JsonValue> holesBefore = holesAsSaved();
  const bool ok = m_prompts.showDialog(dialog);

  const EditContext edit = ctx();
  // Opened after the dialog has closed and before the holes change, so the new iron and the
  // rebuild below both happen within its scope.
  UndoStep step(edit);
  if (ok) {
    const TPrickingIronGroup* group = dialog.getSelectedGroup();
    // OK without a selected group passes a null iron; the invert tick is passed on all the same.
    ChangeIronOfSelectedHoles(edit, group ? group->sharedPrickingIron() : nullptr, dialog.invertChecked());
  }
  // Edited irons show at once, whichever way the dialog closed.
  if (dialog.IsUpdated()) {
    // Written now, not only at shut-down: a crash keeps the edited irons. A failed write keeps
    // them in memory for the next one.
    if (const std::string told = WritePrickingIronFileAfterEdit(m_state); !told.empty())
      m_prompts.showProblem(window, QString::fromStdString(told));
    m_tree.FillPrickingIronTree();
    m_tree.SelectDefaultPrickingIron();
    // Has to come before the comparison below, which would otherwise read outlines made from the
    // irons as they were.
    RebuildAllStitchHoles(edit.document());
    // An undo step, so that the holes as they now are count as a change and no later undo puts
    // their old outlines back unasked.
    if (holesAsSaved() != holesBefore) step.changed();
    m_canvas.RefreshCanvas();
  }
}

void StitchCommandsController::actEndsStitchHereExecute()
{
  EndsStitchHere(ctx());
}

void StitchCommandsController::actFixStitchingOrderExecute()
{
  FixStitchingOrder(ctx());
}

void StitchCommandsController::actBoxStitchExecute()
{
  // The holes already on the selection are the ones projected.
  showSelectedHoles(CountHolesOnSelectedPaths(ctx()));
  ProjectStitchingHoles(ctx(), m_state.settings.FOptions.BoxStitchDistance, newHoleLook());
}

void StitchCommandsController::actExtractAsBoxStitchLineExecute()
{
  // An empty std::function throws when called, hence the test. The dialog is fetched when the
  // command runs because it does not exist yet when this part is built.
  TfrmLengthAdjustDialog* dialog = m_lengthDialog ? m_lengthDialog() : nullptr;
  const TSK_Options& options = m_state.settings.FOptions;
  // Answers with nullopt when the user cancels, with a default compensation when there is no
  // dialog or no choice was made, and otherwise with a length or a ratio. It captures locals by
  // reference, so it must not be kept beyond this call.
  const AskStretchCompensation ask = [&](float measuredMm) -> std::optional<StretchCompensation> {
    if (!dialog) return StretchCompensation{};
    m_frame.PrepareDialog(dialog);
    dialog->setUnitMode(options);
    // The box starts at the measured length, converted from millimetres to the unit in the length
    // settings.
    SetBoxValueFromMm(dialog->nbLength, options.LengthFormatSettings, measuredMm);
    if (!m_prompts.showDialog(*dialog)) return std::nullopt;
    StretchCompensation c;
    switch (dialog->choice()) {
    case TfrmLengthAdjustDialog::Choice::Length:
      c.kind = StretchCompensation::Kind::Length;
      c.lengthMm = dialog->lengthMm(); // millimetres whatever the box shows
      break;
    case TfrmLengthAdjustDialog::Choice::Ratio:
      c.kind = StretchCompensation::Kind::Ratio;
      c.ratioPercent = dialog->ratioPercent();
      break;
    case TfrmLengthAdjustDialog::Choice::None:
      break;
    }
    return c;
  };
  // Worked out before the dialog can open, so moving the mouse to answer it does not shift the
  // point.
  const TPointF pointer = m_tools.queryContext().ScreenToWorld(m_state.input.FLastMousePos);
  const GussetStripResult result = ExtractAsBoxStitchLine(ctx(), pointer, ask, newHoleLook());
  // The view is reset only after a question that was answered; a cancel, or a run that never
  // asked, leaves it as it was.
  if (result.asked && !result.cancelled) m_canvas.actResetViewExecute();
}

} // namespace skivora::ui
