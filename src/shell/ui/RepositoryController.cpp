/*
 * Ties the parts repository model to its window, the main window's menus and the canvas. The
 * constructor builds the model first, then the window over it, and hands the window callbacks that
 * lead back here for placing a part, saving an edit, prompts and translated texts. Loading and
 * importing read parts with the canvas's current pen and palette; registering goes the other way
 * and turns the selected shapes into one named part. Failed writes after an edit, on opening the
 * window or on registering are caught here and told to the user, while shut-down's writes pass the
 * failure on to whoever runs them.
 */
#include "shell/ui/RepositoryController.h"

#include "canvas/CanvasInput.h"
#include "canvas/LinePalette.h"
#include "canvas/ui/CanvasController.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmRepository.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"
#include "tools/TemplatePlacement.h"
#include "tools/ui/ToolsController.h"
#include "translations/ToldMessage.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

namespace skivora::ui {

namespace {

constexpr const char* kNotWrittenText = "The parts repository could not be written. Your changes are kept and "
                                        "written again at the next change; if they still cannot be written when the "
                                        "program closes, you will be asked.";

} // namespace

// The window's callbacks capture this controller, while the window itself is a child of the main
// window, so they must not be called once the controller is gone.
RepositoryController::RepositoryController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools)
    : m_window(window), m_state(window.state()), m_canvas(canvas), m_tools(tools),
      m_repository(std::make_unique<PartsRepository>(m_state.settings, m_state.stitch))
{
  m_form = new TfrmRepository(*m_repository, &window);
  m_form->setAddPartProc([this](TSK_Path& part) { PlaceTemplateCopy(part, {-1.0f, -1.0f}, {1.0f, 0.0f}); });
  m_form->setEditedProc([this] { saveAfterEdit(); });
  m_form->setPrompts(
      [this](const QString& caption, const QString& prompt, QString& value) {
        // A cancelled prompt leaves value untouched and returns false; only a confirmed text is
        // copied back.
        const std::optional<QString> typed = m_window.prompts().askText(m_form, caption, prompt, value);
        if (typed) value = *typed;
        return typed.has_value();
      },
      [this](const QString& question) { return m_window.prompts().askYesNo(m_form, question); });
  m_form->setTranslate([this](const char* key, const char* english) { return text(key, english); });

  QMenu* toolsMenu = window.menu(MainMenu::Tools);
  actOpenRepository = window.addAction(toolsMenu, "actOpenRepository", "Parts Repository");
  window.setKeyText(actOpenRepository, "Y");
  miToParts = window.addAction(toolsMenu, "miToParts", "Register selected shapes as a repository template");
  actImportRepository = window.addAction(window.menu(MainMenu::File), "actImportRepository", "Import Repository...");
  connect(actOpenRepository, &QAction::triggered, this, [this] { btnOpenRepositoryClick(); });
  connect(miToParts, &QAction::triggered, this, [this] { miToPartsClick(); });
  connect(actImportRepository, &QAction::triggered, this, [this] { actImportRepositoryExecute(); });
}

RepositoryController::~RepositoryController() = default;

QString RepositoryController::text(const char* key, const char* english) const
{
  return QString::fromStdString(m_state.settings.translateOr(key, english));
}

PartReadContext RepositoryController::readContext() const
{
  const LinePalette& palette = m_canvas.FPalletList();
  const CurrentPen& pen = palette.currentPen();
  PartReadContext ctx;
  // A negative index, such as -1, becomes 0, so the context never carries a negative palette
  // index.
  ctx.pen = {std::max(0, palette.GetSelectedPalletIndex()), pen.color, pen.thickness, pen.dash};
  // The lambda refers to the palette instead of copying it, so the context is meant for use at
  // once, as load and the import do by passing it straight into the call.
  ctx.paletteIndexOf = [&palette](const TSK_Path& s) { return palette.indexOf(palette.GetPalletOfShape(s)); };
  return ctx;
}

void RepositoryController::hideToolWindows()
{
  if (m_form->isVisible()) m_form->hide();
}

void RepositoryController::load()
{
  m_repository->LoadRepositoryIndex(readContext());
  m_repository->LoadRepositoryTree();
  // holdMessage is asked only when there is a report; when it returns false the report is shown
  // straight away.
  m_repository->RememberFilesAsLoaded();
  // Told once, at start: a later import reads the index again but does not repeat it. Start-up
  // loads before the window is on screen: the message waits with the documents' to come over it.
  if (const std::string report = m_repository->LoadReport();
      !report.empty() && !m_window.documentPart().holdMessage(report))
    m_window.reportProblem(report);
}

void RepositoryController::tellWriteFailure(const std::exception& e)
{
  // Files kept aside are told first, so one failed write can show two messages: where the damaged
  // file went, then why the write failed.
  tellKeptAside();
  // The repository window stays on top: a message under it would wait unseen.
  QWidget* over = m_form->isVisible() ? static_cast<QWidget*>(m_form) : &m_window;
  const std::string why = toldText(e, [this](const std::string& key) { return m_state.settings.translate(key); });
  m_window.prompts().showProblem(over,
                                 text("repositoryNotWritten", kNotWrittenText) + "\n" + QString::fromStdString(why));
}

void RepositoryController::tellKeptAside()
{
  // A file found damaged by a write is kept aside before it is replaced: the user hears where.
  const std::vector<std::filesystem::path> kept = m_repository->TakeKeptAside();
  // Called after writes that succeed and writes that fail, so having nothing to tell is the usual
  // quiet way out.
  if (kept.empty()) return;
  // However many files were kept, the user gets one message: this sentence, then a line for each
  // backup path.
  QString message = text("repositoryFileDamaged", "A file of the parts repository was damaged and is written anew.");
  for (const std::filesystem::path& backup : kept)
    message += "\n" + text("repositoryDamagedKeptAs", "The damaged file is kept as: ") +
               QString::fromStdString(backup.string());
  QWidget* over = m_form->isVisible() ? static_cast<QWidget*>(m_form) : &m_window;
  m_window.prompts().showProblem(over, message);
}

void RepositoryController::saveAfterEdit()
{
  // A failed write keeps the repository in memory; the next edit and shut-down try again.
  try {
    m_repository->SaveRepositoryFiles();
  } catch (const std::exception& e) {
    tellWriteFailure(e);
    // tellWriteFailure has already told of the files kept aside, so the call below is for the
    // successful write only.
    return;
  }
  tellKeptAside();
}

std::vector<ShutdownWrite> RepositoryController::shutdownWrites()
{
  std::vector<ShutdownWrite> writes = m_repository->ShutdownWrites();
  // Each write is wrapped in place: the capture moves the old function into the lambda before the
  // lambda is assigned over it. The wrappers use this controller, so they have to run while it
  // still exists.
  for (ShutdownWrite& file : writes)
    file.write = [this, write = std::move(file.write)] {
      try {
        write();
      } catch (const std::exception&) {
        tellKeptAside();
        // Rethrown unchanged, so that the code running the shut-down writes still learns that this
        // one failed.
        throw;
      }
      tellKeptAside();
    };
  return writes;
}

void RepositoryController::btnOpenRepositoryClick()
{
  m_window.PrepareDialog(m_form);
  m_form->clearMoveStatus();
  m_form->setRepositoryTree();
  m_form->translateFolders([this](const std::string& id) { return m_state.settings.translate(id); });
  m_form->setWindowTitle(text("PartsRepository", "Parts Repository"));
  m_form->show();
  m_form->raise();
  // The window is already shown here, so a failure message is placed over it and not behind it.
  if (m_form->indexChanged()) {
    try {
      m_repository->SaveRepositoryIndex();
    } catch (const std::exception& e) {
      tellWriteFailure(e);
    }
  }
}

void RepositoryController::miToPartsClick()
{
  // Hidden first, because the repository window stays on top and would cover the name prompt,
  // which belongs to the main window.
  m_form->hide();
  const std::optional<QString> name = m_window.prompts().askText(
      &m_window, text("regSelPartsToRepo", "Register selected shapes as a repository template"),
      text("regSelPartsToRepoBody", "Register name:"), QString());
  if (!name || name->isEmpty()) return;
  const EditContext ctx = m_tools.editContext();
  // Collected before DeselectAll, which would leave no selection to read; the part is then built
  // from this list.
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(false, false);
  if (selected.empty()) return;
  ctx.DeselectAll();
  std::unique_ptr<TSK_Path> part = BuildPathShapeFromList(ctx, selected, true);
  if (!part) return;
  part->FName = name->toStdString();
  part->SetSelected(true);
  try {
    // Ownership moves into the repository here and part is empty afterwards, so the message below
    // takes the name from the prompt's answer.
    m_repository->AddPart(std::move(part));
  } catch (const std::exception& e) {
    tellWriteFailure(e); // the part is in the repository and waits to be written
    m_canvas.RefreshCanvas();
    return;
  }
  m_window.prompts().showInformation(&m_window,
                                     "\"" + *name + "\"" + text("templatereg", " has been registered successfully."));
  m_canvas.RefreshCanvas();
}

void RepositoryController::actImportRepositoryExecute()
{
  m_form->hide();
  const QString folder = QFileDialog::getExistingDirectory(&m_window, "Select Folder");
  // A cancelled folder dialog returns an empty string.
  if (folder.isEmpty()) return;
  int added = 0;
  try {
    added = m_repository->ImportRepositoryFolder(folder.toStdString(), readContext());
  } catch (const std::exception& e) {
    // The index could not be read again: the parts copied so far load at the next start.
    m_window.prompts().showProblem(&m_window, text("msg_import_failed", "The file could not be read:") + "\n" +
                                                  QString::fromUtf8(e.what()));
    return;
  }
  QString message;
  // Three wordings by count: 0 gives the "nothing" text, 1 the singular, and 3 gives "3 templates
  // were imported successfully." The pieces are joined as they are, so the spaces between them
  // must be part of the texts, translated ones included.
  if (added == 0)
    message = text("Nothing2Import", "There was nothing to imported.");
  else if (added == 1)
    message = text("OneTemplateWas", "One template was ") + text("ImportSuccess", "imported successfully.");
  else
    message = QString::number(added) + text("MultipleTemplateWere", " templates were ") +
              text("ImportSuccess", "imported successfully.");
  m_window.prompts().showInformation(&m_window, message);
}

TSK_Path* RepositoryController::PlaceTemplateCopy(const TSK_Path& part, TPointF p, TPointF u)
{
  const EditContext ctx = m_tools.editContext();
  // A fixed screen point, 50 by 50, turned into drawing coordinates, so the default spot follows
  // the current view.
  const TPointF topLeft = m_tools.canvasInput().ScreenToWorld({50.0f, 50.0f});
  // The qualified name is needed: inside the class the plain name finds this method and not the
  // free function.
  return skivora::PlaceTemplateCopy(ctx, part, p, u, topLeft);
}

TSK_Path* RepositoryController::visibleSelectedTemplate() const
{
  // While the window is hidden the answer is null, even if a part is still selected in it.
  return m_form->isVisible() ? m_form->getSelectedTemplate() : nullptr;
}

} // namespace skivora::ui
