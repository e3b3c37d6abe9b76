// The main window's document commands: the File menu's New, Open, Open Demo, Save and Save As,
// Clear All, the project memo, the auto-save timer and the reopening of auto-saved work at
// start-up. The commands themselves live in DocumentCommands; this file connects them to the
// window's controls and dialogs.
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "document/AppFolders.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/TfrmSkiv.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace skivora::ui {

// The window's side of the document commands.
class WindowDocumentHost : public DocumentHost {
public:
  // Keeps only a reference; the window owns this host through m_documentHost and so outlives it.
  explicit WindowDocumentHost(TfrmSkiv& window) : w(window) {}

  SaveChangesAnswer askSaveChanges(const std::string& text) override
  {
    return w.m_prompts->askSaveChanges(&w, QString::fromStdString(text));
  }
  bool askYesNo(const std::string& text) override { return w.m_prompts->askYesNo(&w, QString::fromStdString(text)); }
  void showError(const std::string& text) override { w.m_prompts->showProblem(&w, QString::fromStdString(text)); }
  std::optional<std::string> chooseFileToOpen() override { return chosen(w.m_prompts->chooseFileToOpen(&w)); }
  std::optional<std::string> chooseFileToSave(const std::string& folder, const std::string& name) override
  {
    // Without a folder from the caller the dialog starts in the documents folder.
    const std::string start = folder.empty() ? documentsFolderPath().string() : folder;
    return chosen(w.m_prompts->chooseFileToSave(&w, QString::fromStdString(start), QString::fromStdString(name)));
  }

  std::string memoText() const override { return w.memoProject->toPlainText().toStdString(); }
  void setMemoText(const std::string& text) override
  {
    // Unblocked, textChanged would run memoProjectChangeTracking for text the user never typed.
    const QSignalBlocker quiet(w.memoProject); // text set by a command is no edit
    w.memoProject->setPlainText(QString::fromStdString(text));
  }
  void setMemoExpanded(bool expanded) override
  {
    w.memoProject->setVisible(expanded);
    w.Expander1->setChecked(expanded);
    w.Expander1->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  }

  void updateCaption(const std::string& filePath) override { w.UpdateCaption(filePath); }
  void showStatus(const std::string& text) override { w.lblStatus->setText(QString::fromStdString(text)); }
  // Calling start() on a running QTimer begins its interval again, so the next tick comes a full
  // interval from now.
  void restartAutoSaveTimer() override { w.TimerAutoSave->start(); }
  void refreshCanvas() override
  {
    w.pbox->update();
    w.pbRulerX->update();
    w.pbRulerY->update();
  }
  // repaint() draws at once where update() would wait for the event loop, so the empty canvas
  // shows before a long command goes on. User input is held back so that no click or key can start
  // another command in the middle of this one.
  void showEmptyCanvasNow() override
  {
    w.pbox->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // Override cursors form a stack, so each call with true needs one with false, on failure too, or
  // the hourglass stays.
  void setBusy(bool busy) override
  {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  // The canvas part's view and palette (TfrmSkiv_canvas.cpp).
  void resetView() override { w.actResetViewExecute(); }
  // The swatches do not follow the palette by themselves here, so they are repainted after the
  // reset.
  void resetPalettes() override
  {
    w.FPalletList().ResetPalettes(true);
    w.RepaintPalettes();
  }
  ShapePen currentPen() const override
  {
    const LinePalette& palette = w.FPalletList();
    const CurrentPen& pen = palette.currentPen();
    // The index is raised to 0 when no entry is selected (-1 gives 0), while colour, thickness and
    // dash still come from the current pen.
    return {std::max(0, palette.GetSelectedPalletIndex()), pen.color, pen.thickness, pen.dash};
  }
  int32_t paletteIndexOf(const TSK_Path& shape) const override
  {
    const LinePalette& palette = w.FPalletList();
    return palette.indexOf(palette.GetPalletOfShape(shape));
  }

  void setOpenDemoPanelVisible(bool visible) override
  {
    w.pnlOpenDemoAtStartup->setVisible(visible);
    // The panel shares its place with the canvas, so it has to be raised to lie on top.
    if (visible) w.pnlOpenDemoAtStartup->raise();
  }

  void buildIntersections() override
  {
    BuildIntersections(*w.m_state->document.PathList, w.m_state->document.FIntersections, true);
  }
  // Drops the shape's old intersections before finding its present ones; in the other order the
  // removal would take the new ones away as well. The drag flag is passed on so that the upkeep
  // knows whether a shape is being dragged.
  void renewIntersectionsOf(TSK_Path& shape) override
  {
    RemoveIntersectionsOf(w.m_state->document.FIntersections, &shape);
    UpdateIntersectionsOf(*w.m_state->document.PathList, w.m_state->document.FIntersections, &shape,
                          UpkeepPause{w.m_state->input.FIsShapeDragging, false});
  }

  // Undo and redo are emptied together, so no step from before the call can be brought back in
  // either direction.
  void clearUndoHistory() override
  {
    ClearUndoHistory(w.m_state->undo);
    ClearRedoHistory(w.m_state->undo);
  }
  void takeUndoSnapshot() override { w.TakeUndoSnapshot(); }
  void updateSelectionActions() override { w.UpdateSelectionActions(); }

private:
  // Turns the empty name the prompts give when nothing was chosen into nullopt, so the commands
  // need not test for an empty path.
  static std::optional<std::string> chosen(const QString& file)
  {
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
  }

  TfrmSkiv& w;
};

namespace {

// Tells the memo's commands when the box loses the focus or the mouse leaves it.
class MemoWatcher : public QObject {
public:
  MemoWatcher(QPlainTextEdit* memo, DocumentCommands& commands) : QObject(memo), m_memo(memo), m_commands(commands) {}

protected:
  // Runs the command before the memo handles the event itself and then passes on the base class's
  // answer, so the box still gets its focus and leave events. For a mouse leave the command is
  // also told whether the memo has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == m_memo) {
      if (event->type() == QEvent::FocusOut) m_commands.memoProjectExit();
      if (event->type() == QEvent::Leave) m_commands.memoProjectMouseLeave(m_memo->hasFocus());
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QPlainTextEdit* m_memo;
  DocumentCommands& m_commands;
};

} // namespace

// Creates the host first, as the commands are built on it, then wires menu, button, memo and timer
// to them. It needs the File and Edit menus, the right button panel and the memo to exist, and
// must run before loadProject, recoverAutoSave or openDemoAtStartup.
void TfrmSkiv::buildDocumentCommands()
{
  m_documentHost = std::make_unique<WindowDocumentHost>(*this);
  m_documents = std::make_unique<DocumentCommands>(*m_state, *m_documentHost);

  // The entry that is first now serves as a fixed mark: each new action is inserted before it, so
  // they stand in the order of the calls, above the older entries. In an empty menu value(0) is
  // null and insertAction appends instead.
  QAction* first = miFile->actions().value(0);
  auto fileAction = [&](const char* name, const char* designText, const char* shortcut) {
    QAction* action = addAction(nullptr, name, designText);
    if (shortcut) action->setShortcut(QKeySequence(shortcut));
    miFile->insertAction(first, action);
    return action;
  };
  actNewProject = fileAction("actNewProject", "New Project", "Ctrl+N");
  actLoadProject = fileAction("actLoadProject", "Load Project...", "Ctrl+O");
  actOpenDemoProject = fileAction("actOpenDemoProject", "Open Demo Project", nullptr);
  actSaveProject = fileAction("actSaveProject", "Save Project", "Ctrl+S");
  actSaveProjectAs = fileAction("actSaveProjectAs", "Save Project As...", "Shift+Ctrl+S");
  miFile->insertSeparator(first);
  connect(actNewProject, &QAction::triggered, this, [this] { m_documents->actNewProjectExecute(); });
  connect(actLoadProject, &QAction::triggered, this, [this] { m_documents->actLoadProjectExecute(); });
  connect(actOpenDemoProject, &QAction::triggered, this, [this] { m_documents->actOpenDemoProjectExecute(); });
  connect(actSaveProject, &QAction::triggered, this, [this] { m_documents->actSaveProjectExecute(); });
  connect(actSaveProjectAs, &QAction::triggered, this, [this] { m_documents->actSaveProjectAsExecute(); });

  actClearAll = addAction(miEdit, "actClearAll", "Clear All");
  connect(actClearAll, &QAction::triggered, this, [this] { m_documents->btnClearAllClick(); });
  btnClearAll = new QToolButton(pnlRightButtons);
  btnClearAll->setObjectName("btnClearAll");
  // The button takes its text and state from the action and triggers it, so menu and button share
  // one handler.
  btnClearAll->setDefaultAction(actClearAll);
  btnClearAll->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnClearAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (auto* column = qobject_cast<QVBoxLayout*>(pnlRightButtons->layout())) column->addWidget(btnClearAll);

  connect(memoProject, &QPlainTextEdit::textChanged, this, [this] {
    // The memo can change before there is a drawing, and such changes are not tracked.
    if (m_state->document.PathList) m_documents->memoProjectChangeTracking();
  });
  // The watcher is a child of the memo and is freed with it.
  memoProject->installEventFilter(new MemoWatcher(memoProject, *m_documents));

  TimerAutoSave = new QTimer(this);
  TimerAutoSave->setObjectName("TimerAutoSave");
  // The timer repeats every 1000 ms; what is done on a tick is decided in TimerAutoSaveTimer.
  TimerAutoSave->setInterval(1000);
  connect(TimerAutoSave, &QTimer::timeout, this, [this] { m_documents->TimerAutoSaveTimer(); });
  TimerAutoSave->start();
}

bool TfrmSkiv::loadProject(const std::string& path)
{
  return m_documents->LoadProject(path);
}

bool TfrmSkiv::recoverAutoSave()
{
  return m_documents->RecoverAutoSave();
}

// With the option on, the demo is opened through the same command as the menu entry. Otherwise the
// page information is cleared only when the drawing has no print offsets, so a drawing that has
// some keeps its pages. That branch reads PathList without a check, so a drawing must exist by
// then.
void TfrmSkiv::openDemoAtStartup()
{
  if (m_state->settings.FOptions.LoadDemoProjectAtStartup)
    m_documents->actOpenDemoProjectExecute();
  else if (m_state->document.PathList->PrintOffset().empty())
    m_state->document.PathList->clearPrintPagesInfo();
}

} // namespace skivora::ui
