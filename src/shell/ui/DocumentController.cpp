/*
 * Joins the document commands to the main window. The constructor makes one host object that
 * carries out what the commands ask of the window, then the commands, then the menu entries, the
 * memo and the auto-save timer whose signals run them. Control so goes from a widget to a command
 * and comes back through the host to the dialogs, canvas, tools or backdrops. An error raised by a
 * command passes through holdMessage(): during holding it is stored, and showHeldMessages() shows
 * it later.
 */
#include "shell/ui/DocumentController.h"

#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/AppFolders.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/ShapeList.h"
#include "platform/ui/WorkProgressDialog.h"
#include "shell/BuiltInContent.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/EditController.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/Regularize.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace skivora::ui {
namespace {

// The window's side of the document commands: its prompts and every feature.
class WindowDocumentHost final : public DocumentPrompts,
                                 public DocumentView,
                                 public DocumentUndo,
                                 public DocumentPalette,
                                 public BackdropPictures,
                                 public DemoProjectFiles,
                                 public DrawingRegularizer {
public:
  // Only references are stored here. The controller makes the host before its own memo, expander
  // and timer, so those pointers are still null at this point and may be used only by calls that
  // come after its constructor.
  WindowDocumentHost(TfrmSkiv& window, DocumentController& part, CanvasController& canvas, ToolsController& tools)
      : w(window), m_part(part), m_canvas(canvas), m_tools(tools), m_state(window.state()), m_progress(&window)
  {
  }

  // An open's progress with its Cancel, as an import shows it.
  bool goOn(size_t done, size_t total) override
  {
    // The texts are translated on every call, and the dialog's answer goes straight back, so the
    // caller decides what a refusal to go on means for its work.
    const QString label = QString::fromStdString(m_state.settings.translate("openProjectProgress"));
    const QString cancel = QString::fromStdString(m_state.settings.translate("commonCancel"));
    return m_progress.goOn(label, cancel, done, total);
  }
  void endProgress() override { m_progress.end(); }

  SaveChangesAnswer askSaveChanges(const std::string& text) override
  {
    return w.prompts().askSaveChanges(&w, QString::fromStdString(text));
  }
  bool askYesNo(const std::string& text) override { return w.prompts().askYesNo(&w, QString::fromStdString(text)); }
  // The part is offered the text first. True means it was queued, and then no dialog may open, or
  // the user would be told twice.
  void showError(const std::string& text) override
  {
    if (!m_part.holdMessage(text)) w.prompts().showProblem(&w, QString::fromStdString(text));
  }
  // Clearing and reading need the same work, because the box is listed afresh from the document
  // either way.
  void backdropsCleared() override { w.backdrops().refillBox(); }
  void backdropsRead() override { w.backdrops().refillBox(); }
  std::unique_ptr<TBackdrop> loadBackdropPicture(const std::filesystem::path& file) override
  {
    return w.backdrops().loadPicture(file);
  }
  PdfPageChoice loadBackdropPdfPages(const std::filesystem::path& file) override
  {
    return w.backdrops().choosePdfPages(file);
  }
  bool pictureDecodes(const TBackdrop& backdrop) override { return w.backdrops().pictureDecodes(backdrop); }
  void extractDemoProject() override
  {
    // An exception from the unpacking becomes a message here instead of leaving through the
    // command that asked for it. Going through showError() lets that message wait too while
    // messages are held.
    try {
      ExtractDemoProject(m_state.settings);
    } catch (const std::exception& e) {
      showError(e.what());
    }
  }
  std::optional<std::string> chooseFileToOpen() override { return chosen(w.prompts().chooseFileToOpen(&w)); }
  std::optional<std::string> chooseFileToSave(const std::string& folder, const std::string& name) override
  {
    // An empty folder means the caller has no place to suggest, so the dialog starts in the
    // documents folder.
    const std::string start = folder.empty() ? documentsFolderPath().string() : folder;
    return chosen(w.prompts().chooseFileToSave(&w, QString::fromStdString(start), QString::fromStdString(name)));
  }

  std::string memoText() const override { return m_part.memoProject->toPlainText().toStdString(); }
  void setMemoText(const std::string& text) override
  {
    const QSignalBlocker quiet(m_part.memoProject); // text set by a command is no edit
    m_part.memoProject->setPlainText(QString::fromStdString(text));
  }
  // Sets the same three things as Expander1Click(), but from a given state instead of flipping the
  // present one; the two must stay in step. setChecked() emits no clicked signal, so the click
  // handler does not run from here.
  void setMemoExpanded(bool expanded) override
  {
    m_part.memoProject->setVisible(expanded);
    m_part.Expander1->setChecked(expanded);
    m_part.Expander1->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  }

  void updateCaption(const std::string& filePath) override { w.UpdateCaption(filePath); }
  void showStatus(const std::string& text) override { m_canvas.showStatusText(text); }
  // Starting a running QTimer begins its interval again, so the next tick comes a full interval
  // after this call.
  void restartAutoSaveTimer() override { m_part.TimerAutoSave->start(); }
  void refreshCanvas() override { m_canvas.RefreshCanvas(); }
  void showDrawingNow() override
  {
    // The scene is marked before the paint, so that the paint that follows at once takes in what
    // the command has just changed.
    m_canvas.pbox->markSceneChanged();
    m_canvas.paintNow();
  }
  // Qt keeps override cursors on a stack, so each call with true needs one with false; a missing
  // one would leave the wait cursor showing.
  void setBusy(bool busy) override
  {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  void resetView() override { m_canvas.actResetViewExecute(); }
  void resetPalettes() override
  {
    m_canvas.FPalletList().ResetPalettes(true);
    m_canvas.RepaintPalettes();
  }
  ShapePen currentPen() const override
  {
    const LinePalette& palette = m_canvas.FPalletList();
    const CurrentPen& pen = palette.currentPen();
    // A negative index, such as -1, becomes 0, so the caller always gets an index from 0 up.
    // Colour, thickness and dash come from the current pen and not from the entry at that index.
    return {std::max(0, palette.GetSelectedPalletIndex()), pen.color, pen.thickness, pen.dash};
  }
  int32_t paletteIndexOf(const TSK_Path& shape) const override
  {
    const LinePalette& palette = m_canvas.FPalletList();
    return palette.indexOf(palette.GetPalletOfShape(shape));
  }

  void setOpenDemoPanelVisible(bool visible) override
  {
    w.pnlOpenDemoAtStartup->setVisible(visible);
    if (visible) w.pnlOpenDemoAtStartup->raise();
  }

  void takeUndoSnapshot() override { m_tools.TakeUndoSnapshot(); }
  bool takeUndoSnapshotThenRemove(const std::vector<TSK_Path*>& leaving) override
  {
    // Snapshot and removal go to the tools as one call, so the snapshot is not taken a second time
    // here; the answer is true whatever the list holds.
    TakeUndoSnapshotThenRemove(m_tools.editContext(), leaving);
    return true;
  }
  void updateSelectionActions() override { m_tools.UpdateSelectionActions(); }
  void refreshLayerList() override { m_tools.RefreshLayerList(); }
  void refreshLint() override { m_tools.RefreshLint(); }
  void regularizeDrawing() override { RegularizeDrawing(m_tools.editContext()); }
  void setHighlightActiveLayer(bool checked) override
  {
    // The box does not exist when the window has no layer list. Setting it runs its toggled
    // handler in EditController, which passes the value to the scene, but only when the value
    // really changes.
    if (QCheckBox* box = w.edit().chkHighlightActiveLayer) box->setChecked(checked);
  }

private:
  // The dialogs answer with an empty name when no file was chosen; the commands expect no value in
  // that case, not an empty path.
  static std::optional<std::string> chosen(const QString& file)
  {
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
  }

  TfrmSkiv& w;
  DocumentController& m_part;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  EditorState& m_state;
  WorkProgressDialog m_progress;
};

// Tells the memo's commands when the box loses the focus or the mouse leaves it.
class MemoWatcher : public QObject {
public:
  // The memo is the watcher's parent, so Qt deletes the two together and nobody else has to keep
  // the pointer.
  MemoWatcher(QPlainTextEdit* memo, DocumentCommands& commands) : QObject(memo), m_memo(memo), m_commands(commands) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // The events are only observed: the base class answers false, so the box still handles its own
    // focus and mouse events.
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

DocumentController::DocumentController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools)
    : m_state(window.state()), m_window(window)
{
  setObjectName("DocumentController");
  // The host is held in a local pointer of its full type first, because the assignments below need
  // the interfaces that the DocumentPrompts member does not show.
  auto host = std::make_unique<WindowDocumentHost>(window, *this, canvas, tools);
  DocumentFeatures features;
  features.view = host.get();
  features.undo = host.get();
  features.palette = host.get();
  features.pictures = host.get();
  features.demo = host.get();
  features.regularizer = host.get();
  // The text box leaves editing through the tools' own hook; the commands have no part in it yet.
  m_documents = std::make_unique<DocumentCommands>(m_state, *host, features);
  // Moving the pointer leaves the object where it is, so the reference and the raw pointers given
  // to the commands stay valid. m_host is declared before m_documents and is therefore destroyed
  // after it; swapping the two members would leave the commands with dangling pointers while they
  // are destroyed.
  m_host = std::move(host);
  MainWindowFrame& frame = window;

  QMenu* file = frame.menu(MainMenu::File);
  // The menu's present first entry, or null when it is empty. Each new entry is inserted before
  // it, so they stand above the old ones in the order of the calls; with null, Qt appends them
  // instead.
  QAction* first = file->actions().value(0);
  auto fileAction = [&](const char* name, const char* designText, const char* shortcut) {
    QAction* action = frame.addAction(nullptr, name, designText);
    if (shortcut) action->setShortcut(QKeySequence(shortcut));
    file->insertAction(first, action);
    return action;
  };
  actNewProject = fileAction("actNewProject", "New Project", "Ctrl+N");
  actLoadProject = fileAction("actLoadProject", "Load Project...", "Ctrl+O");
  actOpenDemoProject = fileAction("actOpenDemoProject", "Open Demo Project", nullptr);
  actSaveProject = fileAction("actSaveProject", "Save Project", "Ctrl+S");
  actSaveProjectAs = fileAction("actSaveProjectAs", "Save Project As...", "Shift+Ctrl+S");
  file->insertSeparator(first);
  connect(actNewProject, &QAction::triggered, this, [this] { m_documents->actNewProjectExecute(); });
  connect(actLoadProject, &QAction::triggered, this, [this] { m_documents->actLoadProjectExecute(); });
  connect(actOpenDemoProject, &QAction::triggered, this, [this] { m_documents->actOpenDemoProjectExecute(); });
  connect(actSaveProject, &QAction::triggered, this, [this] { m_documents->actSaveProjectExecute(); });
  connect(actSaveProjectAs, &QAction::triggered, this, [this] { m_documents->actSaveProjectAsExecute(); });

  actClearAll = frame.addAction(frame.menu(MainMenu::Edit), "actClearAll", "Clear All");
  frame.setKeyText(actClearAll, "*");
  connect(actClearAll, &QAction::triggered, this, [this] { m_documents->btnClearAllClick(); });
  QWidget* buttons = frame.region(WindowRegion::RightButtons);
  btnClearAll = new QToolButton(buttons);
  btnClearAll->setObjectName("btnClearAll");
  // The button takes its text and enabled state from the action and triggers it when clicked, so
  // it needs no connection of its own.
  btnClearAll->setDefaultAction(actClearAll);
  btnClearAll->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnClearAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  buttons->layout()->addWidget(btnClearAll);

  // The memo under the canvas, folded away behind its expander.
  QWidget* below = frame.region(WindowRegion::BelowCanvas);
  Expander1 = new QToolButton(below);
  Expander1->setObjectName("Expander1");
  Expander1->setCheckable(true);
  Expander1->setArrowType(Qt::RightArrow);
  Expander1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Expander1->setAutoRaise(true);
  Expander1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  frame.setDesignText(Expander1, "Project memo");
  memoProject = new QPlainTextEdit(below);
  memoProject->setObjectName("memoProject");
  memoProject->setFixedHeight(90);
  // Hidden explicitly, since Expander1Click() reads this state: the first click finds the box
  // hidden and opens it.
  memoProject->hide();
  connect(Expander1, &QToolButton::clicked, this, [this] { Expander1Click(); });
  below->layout()->addWidget(Expander1);
  below->layout()->addWidget(memoProject);
  connect(memoProject, &QPlainTextEdit::textChanged, this, [this] {
    // Without a path list there is no document the text could belong to, so the change is not
    // tracked.
    if (m_state.document.PathList) m_documents->memoProjectChangeTracking();
  });
  memoProject->installEventFilter(new MemoWatcher(memoProject, *m_documents));

  TimerAutoSave = new QTimer(this);
  TimerAutoSave->setObjectName("TimerAutoSave");
  // restartAutoSaveTimer() calls start() without a value and so relies on this interval.
  TimerAutoSave->setInterval(1000);
  connect(TimerAutoSave, &QTimer::timeout, this, [this] { m_documents->TimerAutoSaveTimer(); });
  TimerAutoSave->start();
}

// Defined here because destroying the two unique_ptrs needs the full types, which the header only
// declares.
DocumentController::~DocumentController() = default;

void DocumentController::Expander1Click()
{
  // isHidden() tells whether the box itself was hidden, even while the window is not on screen
  // yet; isVisible() would be false then in both states.
  const bool expand = memoProject->isHidden();
  memoProject->setVisible(expand);
  Expander1->setChecked(expand);
  Expander1->setArrowType(expand ? Qt::DownArrow : Qt::RightArrow);
}

bool DocumentController::holdMessage(const std::string& text)
{
  // The text is kept only while holding, and the returned flag tells the caller whether it still
  // has to show it.
  if (m_holding) m_held.push_back(text);
  return m_holding;
}

void DocumentController::showHeldMessages()
{
  std::vector<std::string> held;
  // The list is emptied before the first dialog opens. A message held while one is open goes into
  // the fresh list and waits for the next call, and the loop's own list cannot change under it.
  held.swap(m_held);
  for (const std::string& text : held) m_window.prompts().showProblem(&m_window, QString::fromStdString(text));
}

bool DocumentController::loadProject(const std::string& path)
{
  return m_documents->LoadProject(path);
}

bool DocumentController::recoverAutoSave()
{
  return m_documents->RecoverAutoSave();
}

void DocumentController::openDemoAtStartup()
{
  // Runs the same command as the File menu's entry, so both take the same path.
  m_documents->actOpenDemoProjectExecute();
}

} // namespace skivora::ui
